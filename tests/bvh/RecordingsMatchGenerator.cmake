# Runs the recording generator into a scratch folder and checks that the committed
# recordings are exactly what it writes. Arguments: GENERATOR, DATA_DIR, SCRATCH_DIR.
file(REMOVE_RECURSE ${SCRATCH_DIR})
file(MAKE_DIRECTORY ${SCRATCH_DIR})
execute_process(COMMAND ${GENERATOR} ${SCRATCH_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${status}")
endif()
foreach(name lwrist.bvh.txt rwrist.bvh.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH_DIR}/${name} ${DATA_DIR}/${name}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "data/${name} is not what the generator writes; regenerate it with: makeHandRecordings data")
  endif()
endforeach()
