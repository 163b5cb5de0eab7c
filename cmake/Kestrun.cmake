# Helpers shared by every folder's CMakeLists.

# kestrun_test(<name> SOURCES <files...> [LIBS <libs...>] [WHOLE <libs...>] [PARALLEL])
# One GoogleTest executable, run by CTest under Wine from its own folder so tests can
# find fixtures beside it. WHOLE libraries are linked whole so their self-registering
# objects (codecs, states, GUI classes) are kept.
# Log lines go to whichever "Lumbrix V2" window exists on the shared Wine desktop, so
# tests run one at a time unless marked PARALLEL (they neither log nor capture).
function(kestrun_test name)
  cmake_parse_arguments(T "PARALLEL" "" "SOURCES;LIBS;WHOLE" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock gtest_main)
  kestrun_link_whole(${name} ${T_WHOLE})
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no
           WORKING_DIRECTORY $<TARGET_FILE_DIR:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  if(NOT T_PARALLEL)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK debug_window)
  endif()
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
