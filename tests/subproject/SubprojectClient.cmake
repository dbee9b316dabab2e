# SPDX-License-Identifier: MIT
# Configures, builds and runs a client project that adds the source tree
# with add_subdirectory().
#
# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCLIENT_SOURCE=... -DCLIENT_MAIN=...
#       -DCONFIG=... -DGENERATOR=... [-DMAKE_PROGRAM=...] -DCXX_COMPILER=...
#       [-DCXX_FLAGS=...] [-DEXE_LINKER_FLAGS=...] [-DSHARED_LINKER_FLAGS=...]
#       -P SubprojectClient.cmake
cmake_minimum_required(VERSION 3.21)

set(client_build "${WORK_DIR}/client")

include("${CMAKE_CURRENT_LIST_DIR}/../support/RunStep.cmake")

# A fresh build each time: the configure step is what is under test.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

build_client("${CLIENT_SOURCE}" "${client_build}"
    "-DCHANNELTYPE_TREE=${SOURCE_DIR}"
    "-DCHANNELTYPE_CLIENT_MAIN=${CLIENT_MAIN}"
    "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}")

# The library's build folder inside the client's has the layout of an
# install prefix: the client finds the sample there by the default rule.
set(clean_env ${CMAKE_COMMAND} -E env --unset=CHANNELTYPE_DATA_FILE --unset=LD_LIBRARY_PATH)
run("client run" ${clean_env} "${client}" "${client_build}/channeltype")
