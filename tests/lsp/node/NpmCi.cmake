# SPDX-License-Identifier: MIT
# Installs the node client's packages into the build tree, as the lock file
# pins them (npm ci); does nothing when that lock file is installed already.
#
#   cmake -DNPM=npm -DSOURCE_DIR=<package.json's folder> -DDEST_DIR=<folder> -P NpmCi.cmake
file(SHA256 "${SOURCE_DIR}/package-lock.json" _lock)
set(_stamp "${DEST_DIR}/node_modules/.channeltype-lock")
if(EXISTS "${_stamp}")
    file(READ "${_stamp}" _installed)
    if(_installed STREQUAL _lock)
        return()
    endif()
endif()
file(MAKE_DIRECTORY "${DEST_DIR}")
file(COPY "${SOURCE_DIR}/package.json" "${SOURCE_DIR}/package-lock.json" DESTINATION "${DEST_DIR}")
execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --ignore-scripts
    WORKING_DIRECTORY "${DEST_DIR}" RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${_result}) in ${DEST_DIR}: the npm registry must be reachable")
endif()
file(WRITE "${_stamp}" "${_lock}")
