# kestrun_test's check of CASES: configures the project in cases/ with good and bad names and
# expects the bad ones to stop the configuration with a line that names them.
# cmake -DKESTRUN_SOURCE=<source tree> -DWORK=<scratch folder> -P cases_check.cmake
set(failures 0)

# expect(<CASES, comma-separated> <PASS|FAIL> <words>): configures and compares.
function(expect cases outcome words)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/cases -B ${WORK} -G Ninja
            -DCMAKE_TOOLCHAIN_FILE=${KESTRUN_SOURCE}/cmake/mingw-w64-x86_64.cmake
            -DKESTRUN_SOURCE=${KESTRUN_SOURCE} -DCASES=${cases}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(problem "")
  if(outcome STREQUAL "PASS" AND NOT rc EQUAL 0)
    set(problem "the configuration failed")
  elseif(outcome STREQUAL "FAIL" AND rc EQUAL 0)
    set(problem "the configuration went through")
  endif()
  # CMake wraps its messages: compare with the blanks folded.
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
  string(FIND "${said}" "${words}" at)
  if(at EQUAL -1)
    string(APPEND problem " (the output lacks \"${words}\")")
  endif()
  if(problem)
    message("FAILED: CASES ${cases}: ${problem}\n${out}${err}")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  else()
    message("ok: CASES ${cases}: ${outcome}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
# Good names configure (the first also makes the compiler checks the others reuse).
expect("Fixture.First" PASS "Generating done")
expect("Fixture.Second,Fixture.Indented" PASS "Generating done")
# A name no source defines stops it, named.
expect("Fixture.Nope" FAIL "CASES names Fixture.Nope, which no source defines")
expect("Other.First" FAIL "CASES names Other.First, which no source defines")
expect("Fixture.First,Fixture.Firs" FAIL "CASES names Fixture.Firs, which no source defines")
# A case only in a comment is not defined.
expect("Fixture.InAComment" FAIL "CASES names Fixture.InAComment, which no source defines")
# Naming every case leaves the program's own test with none.
expect("Fixture.First,Fixture.Second,Fixture.Indented" FAIL "CASES names every case")
file(REMOVE_RECURSE ${WORK})

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the CASES checks failed")
endif()
message("every CASES check passed")
