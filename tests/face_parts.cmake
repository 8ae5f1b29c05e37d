# The face part tests rebuild the result scene's face outside a run.
target_link_libraries(ri3_tests PRIVATE ri3facepreview)
