# The install layout, twice: build/stage/{bin,libexec/vazadar,share/vazadar} in the build tree,
# filled after each build of a program, and `cmake --install` giving the same shape under a
# prefix. Programs find their resources and helpers through that shape in both.
set(VAZADAR_STAGE_DIR ${PROJECT_BINARY_DIR}/stage)
include(GNUInstallDirs)

# The domain core script of the services helper: resources/core/*.js joined in name order.
file(GLOB vazadar_core_parts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/core/*.js)
list(SORT vazadar_core_parts)
set(VAZADAR_CORE_SCRIPT ${VAZADAR_STAGE_DIR}/share/vazadar/vazadar-core.js)
add_custom_command(OUTPUT ${VAZADAR_CORE_SCRIPT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VAZADAR_STAGE_DIR}/share/vazadar
  COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${VAZADAR_CORE_SCRIPT}" "-DINPUTS=${vazadar_core_parts}" -P ${PROJECT_SOURCE_DIR}/cmake/JoinFiles.cmake
  DEPENDS ${vazadar_core_parts} ${PROJECT_SOURCE_DIR}/cmake/JoinFiles.cmake
  COMMENT "Joining vazadar-core.js"
  VERBATIM)
add_custom_target(vazadar-core-script ALL DEPENDS ${VAZADAR_CORE_SCRIPT})
install(FILES ${VAZADAR_CORE_SCRIPT} DESTINATION share/vazadar)

# The shared resources (the core script's parts aside), copied into the stage before any
# staged program is linked.
add_custom_target(vazadar-stage-share ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VAZADAR_STAGE_DIR}/share/vazadar
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources ${VAZADAR_STAGE_DIR}/share/vazadar
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VAZADAR_STAGE_DIR}/share/vazadar/core
  COMMENT "Staging share/vazadar"
  VERBATIM)
add_dependencies(vazadar-stage-share vazadar-core-script)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION share/vazadar PATTERN core EXCLUDE)

# `destination` is "bin" or "libexec/vazadar". Called where `target` is made.
function(vazadar_stage_program target destination)
  add_dependencies(${target} vazadar-stage-share)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VAZADAR_STAGE_DIR}/${destination}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${VAZADAR_STAGE_DIR}/${destination}/
    VERBATIM)
  install(TARGETS ${target} RUNTIME DESTINATION ${destination})
endfunction()
