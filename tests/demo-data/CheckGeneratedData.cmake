# The demo's data must be exactly what scripts/generate-demo-data.py writes. Runs the generator
# into a fresh folder and compares every file it writes, byte for byte, with the committed one
# under resources/; a committed file in one of the generated folders that the generator no longer
# writes is reported too. Fails naming each file.
#   cmake -DPYTHON=<python3> -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P CheckGeneratedData.cmake

cmake_minimum_required(VERSION 3.20)

foreach(variable PYTHON SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CheckGeneratedData.cmake needs -D${variable}=...")
  endif()
endforeach()

set(committed_root "${SOURCE_DIR}/resources")
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND "${PYTHON}" "${SOURCE_DIR}/scripts/generate-demo-data.py" "${WORK_DIR}"
  RESULT_VARIABLE generator_result
  OUTPUT_VARIABLE generator_output
  ERROR_VARIABLE generator_output)
if(NOT generator_result EQUAL 0)
  message(FATAL_ERROR "scripts/generate-demo-data.py failed (${generator_result}):\n${generator_output}")
endif()

file(GLOB_RECURSE generated LIST_DIRECTORIES false RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
list(SORT generated)
if(NOT generated)
  message(FATAL_ERROR "scripts/generate-demo-data.py wrote no file into ${WORK_DIR}")
endif()

set(problems "")
set(folders "")
foreach(file IN LISTS generated)
  if(NOT EXISTS "${committed_root}/${file}")
    list(APPEND problems "resources/${file} is missing")
  else()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/${file}" "${committed_root}/${file}"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      list(APPEND problems "resources/${file} differs from what the generator writes")
    endif()
  endif()
  # resources/ itself also holds files made by hand; the folders below it belong to the generator.
  get_filename_component(folder "${file}" DIRECTORY)
  if(folder)
    list(APPEND folders "${folder}")
  endif()
endforeach()

list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  file(GLOB committed LIST_DIRECTORIES false RELATIVE "${committed_root}" "${committed_root}/${folder}/*")
  foreach(file IN LISTS committed)
    if(NOT file IN_LIST generated)
      list(APPEND problems "resources/${file} is not written by the generator")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " report)
  message(FATAL_ERROR "The demo's data does not match scripts/generate-demo-data.py:\n  ${report}\n"
                      "Run scripts/generate-demo-data.py and commit what it writes.")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
list(LENGTH generated count)
message(STATUS "${count} files match scripts/generate-demo-data.py")
