# JUCE's VST3 wrapper, with the one-line mend of juce-vst3-wrapper-run-loops.patch,
# compiled in place of the installed module's wrapper. The rest of JUCE stays the
# installed one. Include after find_package(JUCE): it rewrites the sources of the
# juce_audio_plugin_client_VST3 target that juce_add_plugin links the bundle with.
#
# juce-vst3-wrapper-state-restart.patch, applied after it, posts the restart that
# setComponentState asks the host for instead of making it inside the call.
#
# The module's juce_audio_plugin_client_VST3.cpp only includes VST3/juce_VST3_Wrapper.cpp,
# so the patched copy is compiled instead of it; its includes relative to the
# module ("../utility/...") are found through the installed VST3 folder.

find_program(KVQ_PATCH_PROGRAM patch REQUIRED)

get_target_property(_kvq_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(_kvq_client "${_kvq_juce_modules}/juce_audio_plugin_client")
set(_kvq_wrapper "${_kvq_client}/VST3/juce_VST3_Wrapper.cpp")
set(_kvq_wrapper_patch "${CMAKE_CURRENT_LIST_DIR}/juce-vst3-wrapper-run-loops.patch")
set(_kvq_restart_patch "${CMAKE_CURRENT_LIST_DIR}/juce-vst3-wrapper-state-restart.patch")
# A folder of its own two levels down, so that no "../utility" beside the copy can shadow the module's.
set(_kvq_patched_dir "${CMAKE_BINARY_DIR}/juce-vst3-wrapper/VST3")
set(_kvq_patched "${_kvq_patched_dir}/juce_VST3_Wrapper.cpp")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_kvq_wrapper}" "${_kvq_wrapper_patch}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_kvq_restart_patch}")

# Patched beside the copy that is compiled, and copied over it only when it differs,
# so that configuring again rebuilds nothing.
# Each patch applies exactly as written (no fuzz): a wrapper that no longer
# matches line for line may do the same thing elsewhere or otherwise.
function(kvq_apply_wrapper_patch patch_file advice)
    execute_process(
        COMMAND "${KVQ_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch --reject-file=-
                "${_kvq_patched}.patching" -i "${patch_file}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "JUCE's VST3 wrapper ${_kvq_wrapper} no longer takes ${patch_file}:\n${output}\n${advice}")
    endif()
endfunction()

configure_file("${_kvq_wrapper}" "${_kvq_patched}.patching" COPYONLY)
kvq_apply_wrapper_patch("${_kvq_wrapper_patch}"
    "A JUCE whose wrapper erases one run loop per removed view (as releases after 7.0.5 do) needs no patch: drop the include of cmake/JuceVst3WrapperPatch.cmake.")
# On top of the run-loop mend.
kvq_apply_wrapper_patch("${_kvq_restart_patch}"
    "Check whether its setComponentState still calls restartComponent before it returns; if it no longer does, drop the patch.")
file(COPY_FILE "${_kvq_patched}.patching" "${_kvq_patched}" ONLY_IF_DIFFERENT)

get_target_property(_kvq_vst3_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set(_kvq_vst3_entry "${_kvq_client}/juce_audio_plugin_client_VST3.cpp")
list(FIND _kvq_vst3_sources "${_kvq_vst3_entry}" _kvq_entry_index)
if(_kvq_entry_index EQUAL -1)
    message(FATAL_ERROR "juce_audio_plugin_client_VST3 no longer compiles ${_kvq_vst3_entry} "
        "(its sources: ${_kvq_vst3_sources}); cmake/JuceVst3WrapperPatch.cmake cannot put the patched wrapper in its place.")
endif()
list(REMOVE_AT _kvq_vst3_sources ${_kvq_entry_index})
list(INSERT _kvq_vst3_sources ${_kvq_entry_index} "${_kvq_patched}")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${_kvq_vst3_sources}")
set_source_files_properties("${_kvq_patched}" PROPERTIES INCLUDE_DIRECTORIES "${_kvq_client}/VST3")
