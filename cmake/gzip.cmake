# Compresses one file as `gzip -9n` does: at the best ratio, with no name
# or time in the header, so that builds are reproducible. Run as
#   cmake -DINPUT=<file> -DOUTPUT=<file.gz> -P gzip.cmake
# The files are given to gzip as its standard input and output, so that
# no shell reads their names, whatever characters they hold.
execute_process(COMMAND gzip -9n INPUT_FILE "${INPUT}" OUTPUT_FILE "${OUTPUT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "gzip failed (${status}) on ${INPUT}")
endif()
