# cmake -DIN=manual.md -DOUT=manual.txt -P manual-text.cmake
# A UTF-8 locale, so that the lines under headings are as long as the text.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
          sed -E -f ${CMAKE_CURRENT_LIST_DIR}/manual-text.sed ${IN}
  OUTPUT_FILE ${OUT}.new
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "manual text: sed failed (${result})")
endif()
file(RENAME ${OUT}.new ${OUT})
