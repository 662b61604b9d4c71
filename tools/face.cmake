# Draws the main window's pictures (background, icon, caption buttons); src/app runs it at build time and
# embeds what it writes.
add_executable(make_face_art ${CMAKE_CURRENT_LIST_DIR}/make_face_art.cpp)
target_link_libraries(make_face_art PRIVATE Qt6::Gui)
