option(MFPS_HEADER_CHECK "Compile every public header of every module on its own" ON)

# A module's include view: its headers, linked one by one under <build>/include/<target>/<folder>/.
# The view is the module's only include folder, so "platform/engine/World.h" is found by the engine
# itself and by the targets that link it, and by nothing else: including a header of a module you do
# not link fails the build. Headers of a nested module (a subfolder with its own CMakeLists.txt) are in
# that module's view. Sets <out> to the headers' include paths.
function(mfps_include_view target out)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(view ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${view})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(own)
  foreach(h IN LISTS headers)
    get_filename_component(d ${h} DIRECTORY)
    set(nested FALSE)
    while(d)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
        set(nested TRUE)
        break()
      endif()
      get_filename_component(d ${d} DIRECTORY)
    endwhile()
    if(nested)
      continue()
    endif()
    get_filename_component(linkdir ${view}/${folder}/${h} DIRECTORY)
    file(MAKE_DIRECTORY ${linkdir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${h} ${view}/${folder}/${h} SYMBOLIC)
    list(APPEND own ${folder}/${h})
  endforeach()
  set(${out} ${own} PARENT_SCOPE)
endfunction()

# mfps_header_check(<target> <headers...>)
# Every header of a module compiles alone, with nothing but the module's own usage requirements: one
# generated source per header, built with the rest of the tree (so `make build` and `make test` fail on
# a header that leans on what its includer happened to include first).
function(mfps_header_check target)
  if(NOT MFPS_HEADER_CHECK OR NOT ARGN)
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/header-check/${target})
  set(srcs)
  foreach(h IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER ${h} id)
    file(CONFIGURE OUTPUT ${dir}/${id}.cpp CONTENT "#include \"${h}\"\n" @ONLY)
    list(APPEND srcs ${dir}/${id}.cpp)
  endforeach()
  add_library(${target}_headers OBJECT ${srcs})
  target_link_libraries(${target}_headers PRIVATE ${target})
  # Only whether it compiles matters: no optimisation or debug information to make.
  target_compile_options(${target}_headers PRIVATE -O0 -g0)
endfunction()

# mfps_module(<target> DEPS <targets...> [EXCLUDE <files...>])
# One static library per source folder, built from every .cpp beside its CMakeLists.txt (less the
# EXCLUDE ones). Headers are included as "platform/engine/World.h", "state/Prefs.h", ... through the
# module's include view; DEPS are the modules and libraries the folder's own files include.
function(mfps_module target)
  cmake_parse_arguments(M "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x IN LISTS M_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  mfps_include_view(${target} headers)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/include/${target})
    target_link_libraries(${target} PUBLIC ${M_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_BINARY_DIR}/include/${target})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
  mfps_header_check(${target} ${headers})
endfunction()

# mfps_test(<target> DEPS <targets...>)
# One GoogleTest executable per test folder, from every .cpp in it. Tests find content/ and
# tests/fixtures/ through MFPS_SOURCE_DIR.
function(mfps_test target)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()  # a test folder still being written
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Shared test helpers are included as "support/TempDir.h".
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE MFPS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
