# Data compiled into the plug-in. No font file is committed: the faces come
# from Debian's font packages and are copied under the resource names the
# code reads (juce_add_binary_data derives a name from the file name).

set(KVQ_RES_DIR ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${KVQ_RES_DIR})

set(KVQ_FONT_SOURCES
    "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf|Calibri_Regular.ttf"
    "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf|Calibri_Bold.TTF"
    "/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf|COMSC.TTF"
    "/usr/share/fonts/truetype/lato/Lato-Bold.ttf|LatoBold.ttf")

set(KVQ_RESOURCE_FILES)
foreach(entry IN LISTS KVQ_FONT_SOURCES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 src)
    list(GET parts 1 dst)
    if(NOT EXISTS "${src}")
        message(FATAL_ERROR "Missing font ${src}: run scripts/install-deps.sh")
    endif()
    configure_file("${src}" "${KVQ_RES_DIR}/${dst}" COPYONLY)
    list(APPEND KVQ_RESOURCE_FILES "${KVQ_RES_DIR}/${dst}")
endforeach()

juce_add_binary_data(kvq_resources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${KVQ_RESOURCE_FILES})
set_target_properties(kvq_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
