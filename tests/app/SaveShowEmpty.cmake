# `save show` on an empty data folder prints the fresh-installation values and writes nothing.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EXE} save show --data-dir ${WORK} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "save show failed (${rc}): ${out}")
endif()
foreach(expect "Cash +0" "SelectedWeapon +0" "SoundState +on" "MusicState +on" "AimSensitivity +0.5"
               "MusicVolume +100" "SoundVolume +100" "InvertLook +off" "FieldOfView +65" "Difficulty +Regular"
               "AimAssist +Low" "AimAssistMouse +off" "Reminder +on" "Fullscreen +off"
               "TouchButtonSize +100" "TouchButtonOpacity +55" "TouchLeftHanded +off"
               "levels unlocked +1" "levels cleared +none" "weapons owned +0 Pistol")
  if(NOT out MATCHES "${expect}")
    message(FATAL_ERROR "missing '${expect}' in:\n${out}")
  endif()
endforeach()
file(GLOB left ${WORK}/*)
if(left)
  message(FATAL_ERROR "save show wrote files: ${left}")
endif()
execute_process(COMMAND ${EXE} save show --json --data-dir ${WORK} OUTPUT_VARIABLE json RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT json MATCHES "^{.*}")
  message(FATAL_ERROR "save show --json gave (${rc}): ${json}")
endif()
