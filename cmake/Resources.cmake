# Data compiled into the plug-in, as the BinaryData namespace of kvq_resources.
#  - Typefaces: no font file is committed; the faces come from Debian's font
#    packages and are copied under the resource names the code reads.
#  - The factory preset tree and the vector artwork are made at build time by
#    tools/resgen from Resources/FactoryPresets.tsv and from code.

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

# ---------------------------------------------------------------------------
# The generator. It never ships, so it is built without the sanitizers (their
# leak report at exit would fail the build for singletons JUCE keeps). Its
# output does not depend on how it was built: a build tree may use one that
# another tree built (KVQ_RESGEN) rather than compile JUCE modules for its own.
set(KVQ_RESGEN "" CACHE FILEPATH "A kvq_resgen built elsewhere, used instead of building one")
if(KVQ_RESGEN AND EXISTS "${KVQ_RESGEN}")
    add_executable(kvq_resgen IMPORTED)
    set_target_properties(kvq_resgen PROPERTIES IMPORTED_LOCATION "${KVQ_RESGEN}")
else()
    juce_add_console_app(kvq_resgen PRODUCT_NAME "kvq_resgen")
    set(KVQ_RESGEN_SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/../tools/resgen/ResourceGenerator.cpp
        ${CMAKE_CURRENT_LIST_DIR}/../tools/resgen/FactoryPresetTree.cpp
        ${CMAKE_CURRENT_LIST_DIR}/../tools/resgen/OutlineArtwork.cpp)
    target_sources(kvq_resgen PRIVATE ${KVQ_RESGEN_SOURCES})
    target_link_libraries(kvq_resgen PRIVATE
        kvq_juce_config
        juce::juce_core
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_recommended_config_flags)
    set_target_properties(kvq_resgen PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
endif()

# The stored preset data keeps one fixed length; the tree is followed by zeros.
set(KVQ_FACTORY_PRESETS_SIZE 51104)
set(KVQ_PRESET_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../Resources/FactoryPresets.tsv)

set(KVQ_GENERATED_RESOURCES)
foreach(name GlobalPresets.vtdat Logo.outline UnitConnection.outline MenuGear.outline
             MenuBars.outline MenuAudition.outline MenuPrevious.outline MenuNext.outline
             MainMenuUndo.outline)
    list(APPEND KVQ_GENERATED_RESOURCES ${KVQ_RES_DIR}/${name})
endforeach()

add_custom_command(OUTPUT ${KVQ_GENERATED_RESOURCES}
    COMMAND kvq_resgen ${KVQ_PRESET_SOURCE} ${KVQ_FACTORY_PRESETS_SIZE}
            ${KVQ_RES_DIR}/LatoBold.ttf ${KVQ_RES_DIR}
    DEPENDS kvq_resgen $<TARGET_FILE:kvq_resgen> ${KVQ_PRESET_SOURCE} ${KVQ_RES_DIR}/LatoBold.ttf
    COMMENT "Generating factory presets and artwork"
    VERBATIM)
list(APPEND KVQ_RESOURCE_FILES ${KVQ_GENERATED_RESOURCES})

# ---------------------------------------------------------------------------
# juce_add_binary_data wants its inputs at configure time and does not watch
# their content, so the same juceaide step is set up here with real dependencies.
set(KVQ_BINARY_DATA_DIR ${CMAKE_CURRENT_BINARY_DIR}/kvq_resources/JuceLibraryCode)
file(MAKE_DIRECTORY ${KVQ_BINARY_DATA_DIR})

list(JOIN KVQ_RESOURCE_FILES "\n" kvq_resource_list)
file(CONFIGURE OUTPUT ${KVQ_BINARY_DATA_DIR}/input_file_list CONTENT "${kvq_resource_list}\n" @ONLY)

list(LENGTH KVQ_RESOURCE_FILES kvq_resource_count)
set(KVQ_BINARY_DATA_SOURCES)
foreach(index RANGE 1 ${kvq_resource_count})
    list(APPEND KVQ_BINARY_DATA_SOURCES ${KVQ_BINARY_DATA_DIR}/BinaryData${index}.cpp)
endforeach()

# juceaide leaves unchanged files untouched, so a stamp marks the step as done.
set(KVQ_BINARY_DATA_STAMP ${KVQ_BINARY_DATA_DIR}/binary_data.stamp)
add_custom_command(OUTPUT ${KVQ_BINARY_DATA_STAMP}
    BYPRODUCTS ${KVQ_BINARY_DATA_SOURCES} ${KVQ_BINARY_DATA_DIR}/BinaryData.h
    COMMAND juce::juceaide binarydata BinaryData BinaryData.h
            ${KVQ_BINARY_DATA_DIR} ${KVQ_BINARY_DATA_DIR}/input_file_list
    COMMAND ${CMAKE_COMMAND} -E touch ${KVQ_BINARY_DATA_STAMP}
    DEPENDS ${KVQ_BINARY_DATA_DIR}/input_file_list ${KVQ_RESOURCE_FILES}
    VERBATIM)

add_library(kvq_resources STATIC ${KVQ_BINARY_DATA_STAMP} ${KVQ_BINARY_DATA_SOURCES}
                                 ${KVQ_BINARY_DATA_DIR}/BinaryData.h)
target_include_directories(kvq_resources INTERFACE ${KVQ_BINARY_DATA_DIR})
target_compile_definitions(kvq_resources INTERFACE JUCE_TARGET_HAS_BINARY_DATA=1)
target_compile_features(kvq_resources PRIVATE cxx_std_17)
set_target_properties(kvq_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
