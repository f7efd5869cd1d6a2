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

# The licences of the libraries the programs link (the library packages of scripts/install-deps),
# staged and installed as share/vazadar/THIRD-PARTY-NOTICES.txt.
set(VAZADAR_NOTICE_PACKAGES
  libboost1.81-dev libboost-url1.81-dev libssl-dev libsqlite3-dev libjpeg62-turbo-dev
  libcairo2-dev libpango1.0-dev libharfbuzz-dev libfreetype-dev libfontconfig-dev
  nlohmann-json3-dev libfmt-dev libicu-dev libpcre2-dev libudev-dev libsystemd-dev
  qt6-base-dev qt6-svg-dev libxcb1-dev libxcb-keysyms1-dev libxcb-xtest0-dev libxcb-ewmh-dev
  libglib2.0-dev libx11-dev libxi-dev libatspi2.0-dev libqrencode-dev libjavascriptcoregtk-4.1-dev)
set(VAZADAR_NOTICES ${VAZADAR_STAGE_DIR}/share/vazadar/THIRD-PARTY-NOTICES.txt)
list(JOIN VAZADAR_NOTICE_PACKAGES "," vazadar_notice_packages)
add_custom_command(OUTPUT ${VAZADAR_NOTICES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VAZADAR_STAGE_DIR}/share/vazadar
  COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${VAZADAR_NOTICES}" "-DPACKAGES=${vazadar_notice_packages}"
          -P ${PROJECT_SOURCE_DIR}/cmake/ThirdPartyNotices.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/ThirdPartyNotices.cmake
  COMMENT "Writing THIRD-PARTY-NOTICES.txt"
  VERBATIM)
add_custom_target(vazadar-notices ALL DEPENDS ${VAZADAR_NOTICES})
add_dependencies(vazadar-stage-share vazadar-notices)
install(FILES ${VAZADAR_NOTICES} DESTINATION share/vazadar)
