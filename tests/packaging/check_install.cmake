# Installs the build into a scratch folder (DESTDIR) and compares the files
# that land under the prefix with the expected list; checks that the command
# links to the client and that the polkit action names the installed helper.
# -DBUILD=<build folder> -DPREFIX=<install prefix> -DPROGRAM_FOLDER=<program
# folder under the prefix> -DSCRATCH=<scratch folder> -DEXPECTED=<list file>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${SCRATCH}
                        ${CMAKE_COMMAND} --install ${BUILD}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(root ${SCRATCH}${PREFIX})
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
list(SORT installed)
file(STRINGS ${EXPECTED} expected REGEX "^[^#]")
string(REPLACE "@PROGRAM_FOLDER@" "${PROGRAM_FOLDER}" expected "${expected}")
list(SORT expected)
if(NOT installed STREQUAL expected)
  list(JOIN installed "\n  " shown)
  message(FATAL_ERROR "installed files differ from ${EXPECTED}:\n  ${shown}")
endif()

file(READ_SYMLINK ${root}/bin/tessary link)
get_filename_component(client ${link} ABSOLUTE BASE_DIR ${root}/bin)
if(NOT client STREQUAL "${root}/${PROGRAM_FOLDER}/Tessary")
  message(FATAL_ERROR "bin/tessary links to ${link}, not the client")
endif()

file(READ ${root}/share/polkit-1/actions/org.olvanse.tessary.policy policy)
string(FIND "${policy}" ">${PREFIX}/${PROGRAM_FOLDER}/tessary-service-helper<" named)
if(named EQUAL -1)
  message(FATAL_ERROR "the polkit action does not name ${PREFIX}/${PROGRAM_FOLDER}/tessary-service-helper")
endif()
file(REMOVE_RECURSE ${SCRATCH})
