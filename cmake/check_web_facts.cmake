# Makes web/shared/facts.js afresh into OUT and fails when the committed copy differs from it.
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_web_facts failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${OUT} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "web/shared/facts.js differs from the game's tables; write it anew with "
                      "`cmake --build build --target web_facts` and commit it")
endif()
