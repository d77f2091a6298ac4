# The tests that take far longer than the rest, with their seconds on two cores (the main build), so a
# parallel CTest run starts them first instead of finishing on one of them while the other cores wait.
# CTest reads this in every test folder, after the tests are known; a name that is not there is
# ignored, and a build folder that has run its tests before orders them by its own measured times
# (scripts/test.sh hands the main build's times on to the sanitizer builds).
set_tests_properties(DecorPicture.EachCakeDecoratedByTouchGivesTheClippedPicture PROPERTIES COST 110)
set_tests_properties(StickerTable.EachCakeFromTheTableToTheMainMenu PROPERTIES COST 95)
set_tests_properties(StickerTable.TheDressedCakePictureShowsTheCakeInsideItsOutlineOnly PROPERTIES COST 60)
set_tests_properties(StickerTable.OnTheCakeReadyBoardEachCakeStandsOnAPlateClearOfTheButtons PROPERTIES COST 45)
set_tests_properties(assets.reproducible PROPERTIES COST 40)
set_tests_properties(autoplay.new_cake PROPERTIES COST 60)
set_tests_properties(OvenDrawn.TheBakedCakeShowsInsideTheOpenOven PROPERTIES COST 35)
set_tests_properties(DecorPicture.AllDecorativesRemovedGivesAClearPicture PROPERTIES COST 25)
set_tests_properties(web.page PROPERTIES COST 25)
set_tests_properties(StickerTable.OnThePhotoCakeEachTagAtItsPlaceLeavesThePhotosFaceInView PROPERTIES COST 20)
set_tests_properties(SnapshotTest.BusyTestsByClass PROPERTIES COST 15)
set_tests_properties(ContextLoss.EverySceneOfACakeLooksTheSameAfterTheContextIsMadeAgain PROPERTIES COST 30)
set_tests_properties(AndroidDevice.TheContextLostInEverySceneComesBackTheSame PROPERTIES COST 20)
