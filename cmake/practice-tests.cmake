# The practice tests of the suite come from the course sources alone: the
# first test is the course directory itself, and every further test N is a
# directory testN beside its files that holds a test card (test.txt). Adding
# such a directory adds the test to the build, the install and the package;
# the launchers list the tests from the compiled course directories.

# zeb_find_practice_tests(COURSE_SOURCE_DIR OUT_VAR): the numbers of the
# tests in COURSE_SOURCE_DIR, in order, the first test's 1 first.
function(zeb_find_practice_tests course_dir out)
  file(GLOB dirs LIST_DIRECTORIES true RELATIVE ${course_dir} ${course_dir}/test*)
  set(numbers)
  foreach(d ${dirs})
    if(d MATCHES "^test([1-9][0-9]*)$" AND EXISTS ${course_dir}/${d}/test.txt)
      list(APPEND numbers ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(SORT numbers COMPARE NATURAL)
  list(REMOVE_ITEM numbers 1)
  set(${out} 1 ${numbers} PARENT_SCOPE)
endfunction()
