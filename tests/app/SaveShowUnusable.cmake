# `save show` only looks: a damaged file is reported and left as it is (no set-aside copy, no new
# store), and a store that cannot be read at all (a folder, a FIFO) gives a message and a failing
# exit, with --json too.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/settings.db "this is not a database, it is a shopping list\n")
foreach(flags "" "--json")
  execute_process(COMMAND ${EXE} save show ${flags} --data-dir ${WORK}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(rc EQUAL 0 OR NOT err MATCHES "settings.db is damaged" OR NOT err MATCHES "nothing was changed")
    message(FATAL_ERROR "save show ${flags} on a damaged file gave (${rc}):\n${out}\n${err}")
  endif()
endforeach()
file(GLOB all RELATIVE ${WORK} ${WORK}/*)
if(NOT all STREQUAL "settings.db")
  message(FATAL_ERROR "save show changed the folder: ${all}")
endif()
file(READ ${WORK}/settings.db kept)
if(NOT kept MATCHES "shopping list")
  message(FATAL_ERROR "save show changed the damaged file")
endif()

file(REMOVE ${WORK}/settings.db)
file(MAKE_DIRECTORY ${WORK}/settings.db)
file(MAKE_DIRECTORY ${WORK}/fifo)
execute_process(COMMAND mkfifo ${WORK}/fifo/settings.db RESULT_VARIABLE fifo)
foreach(dir ${WORK} ${WORK}/fifo)
  execute_process(COMMAND ${EXE} save show --json --data-dir ${dir} TIMEOUT 20
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(rc EQUAL 0 OR NOT err MATCHES "cannot use .*settings.db")
    message(FATAL_ERROR "save show --json on an unusable store in ${dir} gave (${rc}):\n${out}\n${err}")
  endif()
endforeach()
