# The version into a translated page: cmake -DINPUT= -DOUTPUT= -DPROJECT_VERSION= -P Version.cmake
configure_file(${INPUT} ${OUTPUT} @ONLY)
