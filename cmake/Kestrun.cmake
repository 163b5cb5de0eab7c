# Helpers shared by every folder's CMakeLists.

# kestrun_test(<name> SOURCES <files...> [LIBS <libs...>] [WHOLE <libs...>] [PARALLEL | SLOT]
#              [CASES <Suite.Case...>] [SHARDS <n>])
# One GoogleTest executable, run by CTest under Wine from its own folder so tests can
# find fixtures beside it. WHOLE libraries are linked whole so their self-registering
# objects (codecs, states, GUI classes) are kept.
# Log lines go to whichever "Lumbrix V2" window exists on the Wine desktop, and windows,
# focus, the mouse, the clipboard and the per-user folder are shared by everything on one
# wineserver and display. So a test that uses any of them runs in a test slot of its own
# (its own prefix, wineserver and Xvfb; see scripts/env.sh), which CTest hands out as the
# resource "slot". Tests that need none (PARALLEL, or found so by kestrun_needs_slot) run
# beside the others in the build tree's prefix. SLOT forces a slot.
# Each of the CASES (long ones) runs as a CTest test of its own, <name>.<Case>, so they run
# side by side; <name> runs the program's other cases. SHARDS splits a program of many
# cases into n CTest tests, <name>.shard<k>, by GoogleTest's own sharding (each case runs in
# exactly one of them).
# The longest tests with their seconds in a side-by-side run: CTest starts them first, so a
# fresh tree (with no timings of its own yet) does not leave one of them to run alone at the
# end.
set(KESTRUN_LONG_TESTS
    game_app_WindowAppTest.ThreeHundredResizesWithTheConsoleOpenLeaveNothingBehind=130
    game_app_PlayAppTest.TheWholeChainIsPlayedToTheClosingScreen=80
    framework_StartupRecoveryTest=63
    framework_AppRunTest=52
    guiwidgets_app_WidgetShowTest=50
    framework_WindowTest=32
    renderer_d3d9_PentarchDllTest=24
    game_app_KestrunAppTest=23
    renderer_d3d9_DrawingPictureTest=20)

function(kestrun_test name)
  cmake_parse_arguments(T "PARALLEL;SLOT" "SHARDS" "SOURCES;LIBS;WHOLE;CASES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_property(TARGET ${name} PROPERTY KESTRUN_TEST TRUE)
  target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport_skip GTest::gtest GTest::gmock
                        gtest_main)
  kestrun_link_whole(${name} ${T_WHOLE})
  set(tests ${name})
  set(others "")
  # A case named here that the sources do not define (renamed, say) would run no test: that
  # is an error now, and the run fails too (wine-run.sh fails a report that holds no test).
  # The sources are read again whenever they change.
  set(defined 0)
  if(T_CASES)
    set(text "")
    foreach(source ${T_SOURCES})
      get_filename_component(source ${source} ABSOLUTE)
      file(READ ${source} part)
      string(APPEND text "${part}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    endforeach()
    string(REGEX MATCHALL "(^|\n)[ \t]*TEST(_F)?\\([A-Za-z0-9_]+, *[A-Za-z0-9_]+\\)" all "${text}")
    list(LENGTH all defined)
    foreach(case ${T_CASES})
      string(REPLACE "." ";" parts ${case})
      list(GET parts 0 suite)
      list(GET parts 1 short)
      if(NOT text MATCHES "(^|\n)[ \t]*TEST(_F)?\\(${suite}, *${short}\\)")
        message(FATAL_ERROR "kestrun_test(${name}): CASES names ${case}, which no source defines")
      endif()
    endforeach()
    list(LENGTH T_CASES listed)
    if(NOT defined GREATER listed)
      # <name> runs the cases not listed: with none left it would run no test.
      message(FATAL_ERROR "kestrun_test(${name}): CASES names every case; leave one to ${name}")
    endif()
  endif()
  foreach(case ${T_CASES})
    string(REGEX REPLACE "^.*\\." "" short ${case})
    add_test(NAME ${name}.${short} COMMAND ${name} --gtest_color=no --gtest_filter=${case}
             WORKING_DIRECTORY $<TARGET_FILE_DIR:${name}>)
    list(APPEND tests ${name}.${short})
    string(APPEND others ":${case}")
  endforeach()
  if(T_SHARDS)
    if(T_CASES)
      message(FATAL_ERROR "kestrun_test(${name}): CASES and SHARDS do not mix")
    endif()
    set(tests)
    math(EXPR last "${T_SHARDS} - 1")
    foreach(k RANGE ${last})
      add_test(NAME ${name}.shard${k} COMMAND ${name} --gtest_color=no
               WORKING_DIRECTORY $<TARGET_FILE_DIR:${name}>)
      set_tests_properties(${name}.shard${k} PROPERTIES ENVIRONMENT
                           "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${k}")
      list(APPEND tests ${name}.shard${k})
    endforeach()
  elseif(others)
    string(SUBSTRING "${others}" 1 -1 others)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no --gtest_filter=-${others}
             WORKING_DIRECTORY $<TARGET_FILE_DIR:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no
             WORKING_DIRECTORY $<TARGET_FILE_DIR:${name}>)
  endif()
  # wine-run.sh ends a run whose every case skipped with 77, which CTest reports as skipped
  # rather than passed; the skipped cases of the others it keeps for scripts/test.sh's
  # summary under the test's name.
  set_tests_properties(${tests} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  foreach(test ${tests})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT KESTRUN_TEST_NAME=${test})
  endforeach()
  foreach(test ${tests})
    foreach(entry ${KESTRUN_LONG_TESTS})
      if(entry MATCHES "^${test}=([0-9]+)$")
        set_tests_properties(${test} PROPERTIES COST ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  set(slot ${T_SLOT})
  if(NOT T_SLOT AND NOT T_PARALLEL)
    kestrun_needs_slot(slot ${T_SOURCES})
  endif()
  if(slot)
    foreach(test ${tests})
      kestrun_test_slot(${test})
    endforeach()
  endif()
endfunction()

# kestrun_test_folder(<prefix> [DATA] [AREAS <Area...>] [SOURCES <files...>] [LIBS <libs...>]
#                     [WHOLE <libs...>] [INCLUDES <dirs...>] [DEPENDS <targets...>])
# One test executable per area of the calling folder, <prefix>_<Area>Test from
# tests/<Area>Test.cpp: every such file, or the AREAS named. SOURCES are compiled into each,
# LIBS and WHOLE are linked as kestrun_test links them, INCLUDES are private include folders
# and DEPENDS targets are built first. A variable <prefix>_<Area>Test_ARGS, where set, adds
# its kestrun_test arguments to that area's test (SHARDS, SLOT, CASES). DATA copies
# tests/data beside the executables as ./data/ (target <prefix>_test_data).
function(kestrun_test_folder prefix)
  cmake_parse_arguments(F "DATA" "" "AREAS;SOURCES;LIBS;WHOLE;INCLUDES;DEPENDS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  if(F_AREAS)
    set(files)
    foreach(area ${F_AREAS})
      list(APPEND files ${dir}/${area}Test.cpp)
    endforeach()
  else()
    file(GLOB files CONFIGURE_DEPENDS ${dir}/*Test.cpp)
    if(NOT files)
      message(FATAL_ERROR "kestrun_test_folder(${prefix}): no tests/*Test.cpp in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
  endif()
  foreach(src ${files})
    get_filename_component(area ${src} NAME_WE)
    set(name ${prefix}_${area})
    kestrun_test(${name} SOURCES ${src} ${F_SOURCES} LIBS ${F_LIBS} WHOLE ${F_WHOLE}
                 ${${name}_ARGS})
    if(F_INCLUDES)
      target_include_directories(${name} PRIVATE ${F_INCLUDES})
    endif()
    if(F_DEPENDS)
      add_dependencies(${name} ${F_DEPENDS})
    endif()
  endforeach()
  if(F_DATA)
    if(NOT IS_DIRECTORY ${dir}/data)
      message(FATAL_ERROR "kestrun_test_folder(${prefix}): ${dir}/data is missing")
    endif()
    add_custom_target(${prefix}_test_data ALL
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${dir}/data ${CMAKE_CURRENT_BINARY_DIR}/data)
  endif()
endfunction()

# Marks a test as one that runs in a test slot of its own.
function(kestrun_test_slot name)
  set_property(TEST ${name} PROPERTY RESOURCE_GROUPS "slot:1")
  # So that a run without the resource file still runs these one at a time.
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT KESTRUN_SLOT=1)
endfunction()

# Sets out to TRUE when the sources, or the headers they include by a path relative to
# themselves, touch what one wineserver or display shares: log capture, windows, focus,
# the mouse, the clipboard, message boxes, Direct3D, plug-ins, programs started, the
# per-user folder. Headers it cannot find count as such, so a new helper errs on the
# slot's side.
function(kestrun_needs_slot out)
  set(pending)
  foreach(source ${ARGN})
    get_filename_component(source ${source} ABSOLUTE)
    list(APPEND pending ${source})
  endforeach()
  set(seen)
  set(markers "LogCapture|LogsLine|HWND|Window|Clipboard|MessageBox|xdotool|AppProcess|D3D"
              "|Direct3D|GetDC|Cursor|Focus|SendInput|keybd_event|AppData|NorvikApp|Pentarch"
              "|Harrowgate|LoadLibrary|CreateProcess|ShellExecute|GetTempPath|Registry|RegOpen")
  string(JOIN "" markers ${markers})
  while(pending)
    list(POP_FRONT pending file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    if(NOT EXISTS ${file})
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    file(READ ${file} text)
    if(text MATCHES "${markers}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_filename_component(dir ${file} DIRECTORY)
    string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
    foreach(line ${includes})
      string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" header "${line}")
      if(EXISTS ${dir}/${header})
        get_filename_component(header ${dir}/${header} ABSOLUTE)
        list(APPEND pending ${header})
      elseif(EXISTS ${dir}/../src/${header})
        # A library's private header, reached by the library's own tests.
        get_filename_component(header ${dir}/../src/${header} ABSOLUTE)
        list(APPEND pending ${header})
      elseif(header MATCHES "^testsupport/" AND
             EXISTS ${CMAKE_SOURCE_DIR}/testsupport/include/${header})
        list(APPEND pending ${CMAKE_SOURCE_DIR}/testsupport/include/${header})
      elseif(NOT header MATCHES
             "^(foundation|imaging|interfaces|framework|application|game|editor|gui)/")
        # Not a library header: a test helper from elsewhere.
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Links static libraries whole, so objects nothing references (registrations) stay in.
# The archive goes in as a link option (ahead of everything) so it can also appear as an
# ordinary dependency of other libraries, which the WHOLE_ARCHIVE feature forbids.
function(kestrun_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE ${lib})
    # One option per archive: identical options would be merged away.
    target_link_options(${target} PRIVATE
      "-Wl,--whole-archive,$<TARGET_FILE:${lib}>,--no-whole-archive")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${lib}>)
  endforeach()
endfunction()

# Sets the cache entry KESTRUN_PIL_PYTHON to a Python 3 that can import Pillow (the font
# tool needs it), or to "" where none is found. Python3_EXECUTABLE is tried first.
function(kestrun_find_pil_python)
  if(DEFINED KESTRUN_PIL_PYTHON)
    return()
  endif()
  set(pil_python "")
  foreach(candidate ${Python3_EXECUTABLE} /usr/bin/python3)
    if(NOT pil_python AND EXISTS "${candidate}")
      execute_process(COMMAND ${candidate} -c "import PIL" RESULT_VARIABLE pil_missing
                      OUTPUT_QUIET ERROR_QUIET)
      if(pil_missing EQUAL 0)
        set(pil_python ${candidate})
      endif()
    endif()
  endforeach()
  set(KESTRUN_PIL_PYTHON "${pil_python}" CACHE INTERNAL "A Python 3 that has Pillow")
endfunction()

# The product's own code (every library and program in the source tree but tests, test
# programs and benchmarks) is also built with the warnings that catch a name hiding another
# and a base class that cannot be deleted through.
function(kestrun_product_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(test ${target} KESTRUN_TEST)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" AND NOT test AND
       NOT target MATCHES "bench$")
      target_compile_options(${target} PRIVATE -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    string(FIND "${subdir}" "${CMAKE_SOURCE_DIR}/" inside)
    if(inside EQUAL 0 AND NOT subdir MATCHES "/(tests|bench)(/|$)")
      kestrun_product_warnings(${subdir})
    endif()
  endforeach()
endfunction()
