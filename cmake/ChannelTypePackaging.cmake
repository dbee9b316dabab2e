# Install rules and the CMake config-file package.
