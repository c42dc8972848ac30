# Runs PROGRAM and passes only when LeakSanitizer reports the block of BYTES bytes that the slot
# LeakInSlot loses, with the slot on the reported stack.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(FIND "${output}" "Direct leak of ${BYTES} byte(s) in 1 object(s)" at)
if(at LESS 0)
  message(FATAL_ERROR "The leak in the slot was not reported (exit ${result}):\n${output}")
endif()
string(SUBSTRING "${output}" ${at} -1 report)
string(FIND "${report}" "\n\n" end)
string(SUBSTRING "${report}" 0 ${end} report)
string(FIND "${report}" "LeakInSlot" slot)
if(slot LESS 0)
  message(FATAL_ERROR "The reported leak does not name the slot:\n${report}")
endif()
