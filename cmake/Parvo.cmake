# Helpers shared by every folder's CMakeLists.txt.

# A shared library or plug-in of the program folder: libNAME.so in bin/.
function(parvo_shared_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
  install(TARGETS ${name} LIBRARY DESTINATION .)
endfunction()

# A static library linked into programs and shared libraries.
function(parvo_static_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A test run leaves the build's program folder as it found it: a ctest
# fixture records the folder (every entry, the bytes of every file) before
# the first test and compares it after the last. Every test carries
# PARVO_TEST_PROPERTIES, so whatever -R or -L picks runs between the two.
set(PARVO_TEST_PROPERTIES FIXTURES_REQUIRED ProgramFolder)
function(parvo_program_folder_check)
  set(check -DFOLDER=${PARVO_BIN_DIR} -DRECORD=${CMAKE_BINARY_DIR}/programfolder.record
            -P ${PROJECT_SOURCE_DIR}/cmake/ProgramFolderCheck.cmake)
  add_test(NAME ProgramFolder.Recorded COMMAND ${CMAKE_COMMAND} -DACTION=take ${check})
  add_test(NAME ProgramFolder.Unchanged COMMAND ${CMAKE_COMMAND} -DACTION=compare ${check})
  set_tests_properties(ProgramFolder.Recorded PROPERTIES FIXTURES_SETUP ProgramFolder)
  set_tests_properties(ProgramFolder.Unchanged PROPERTIES FIXTURES_CLEANUP ProgramFolder)
endfunction()

# A GoogleTest program in tests/ (not in the program folder); every case
# becomes one ctest test, discovered when the tests run.
function(parvo_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(NOT PARVO_TESTS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(props TIMEOUT 300 ${PARVO_TEST_PROPERTIES})
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS
    PROPERTIES ${props})
  # The environment is a list, which the discovered tests' PROPERTIES would
  # flatten: it is set on them by a file that ctest reads after theirs.
  set(env "PARVO_APP_DIR=${PARVO_BIN_DIR}/" ${A_ENV})
  set(envfile ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${envfile}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${envfile})
endfunction()

# umockdev, for tests that run the real udev code against recorded device
# descriptions. Sets PARVO_UMOCKDEV (TRUE or FALSE), PARVO_UMOCKDEV_LIB (what
# such a test links) and PARVO_UMOCKDEV_ENV (its environment: the preloaded
# umockdev library), both empty without umockdev; such tests then skip.
macro(parvo_find_umockdev)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(UMOCKDEV IMPORTED_TARGET GLOBAL umockdev-1.0)
  find_library(UMOCKDEV_PRELOAD NAMES libumockdev-preload.so.0 umockdev-preload)
  set(PARVO_UMOCKDEV FALSE)
  set(PARVO_UMOCKDEV_LIB)
  set(PARVO_UMOCKDEV_ENV)
  if(UMOCKDEV_FOUND AND UMOCKDEV_PRELOAD)
    set(PARVO_UMOCKDEV TRUE)
    set(PARVO_UMOCKDEV_LIB PkgConfig::UMOCKDEV)
    set(PARVO_UMOCKDEV_ENV "LD_PRELOAD=${UMOCKDEV_PRELOAD}" "ASAN_OPTIONS=verify_asan_link_order=0")
  endif()
endmacro()
