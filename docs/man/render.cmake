# Renders one manual page: scdoc source SOURCE into the page PAGE, and PAGE.gz
# beside it for installation. Run as cmake -DSCDOC=... -DGZIP=... -DSOURCE=...
# -DPAGE=... -P render.cmake, with SOURCE_DATE_EPOCH set so that the page's
# date is the release's.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${PAGE}.tmp
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${PAGE}.tmp)
  message(FATAL_ERROR "scdoc failed on ${SOURCE}")
endif()
file(RENAME ${PAGE}.tmp ${PAGE})
execute_process(COMMAND ${GZIP} -9nkf ${PAGE} COMMAND_ERROR_IS_FATAL ANY)
