# The shipped fonts travel with the program: staged into the prefix layout of the build tree
# (stage/share/vazadar/fonts, beside the programs' own folders) and installed to
# <prefix>/share/vazadar/fonts. scripts/install-deps downloads them; this copies them.
set(VAZADAR_FONT_SOURCE "" CACHE PATH "Folder the shipped fonts are copied from (default: where scripts/install-deps puts them)")
if(VAZADAR_FONT_SOURCE)
  set(vazadar_font_source "${VAZADAR_FONT_SOURCE}")
elseif(NOT "$ENV{VAZADAR_FONT_CACHE}" STREQUAL "")
  set(vazadar_font_source "$ENV{VAZADAR_FONT_CACHE}/fonts")
else()
  set(vazadar_font_source "$ENV{HOME}/.cache/vazadar-fonts/fonts")
endif()
set(VAZADAR_FONT_STAGE "${CMAKE_BINARY_DIR}/stage/share/vazadar/fonts")

file(GLOB vazadar_font_files CONFIGURE_DEPENDS "${vazadar_font_source}/*.ttf" "${vazadar_font_source}/*.txt")
if(vazadar_font_files)
  set(stamp "${CMAKE_BINARY_DIR}/stage/fonts.stamp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${VAZADAR_FONT_STAGE}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${vazadar_font_files} "${VAZADAR_FONT_STAGE}/"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${vazadar_font_files}
    COMMENT "Staging the shipped fonts in ${VAZADAR_FONT_STAGE}"
    VERBATIM)
  add_custom_target(vazadar-fonts ALL DEPENDS "${stamp}")
else()
  message(WARNING "No shipped fonts in ${vazadar_font_source} (run scripts/install-deps): keys are drawn with system fonts")
  add_custom_target(vazadar-fonts)
endif()
install(DIRECTORY "${VAZADAR_FONT_STAGE}/" DESTINATION share/vazadar/fonts OPTIONAL)
