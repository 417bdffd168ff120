# The web edition writes no picture files: an empty PNG::PNG lets the shared build files
# configure, and the web block leaves the PNG writer out of the platform library.
set(PNG_FOUND TRUE)
if(NOT TARGET PNG::PNG)
    add_library(PNG::PNG INTERFACE IMPORTED)
endif()
