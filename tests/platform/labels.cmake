# Threads of the platform layer, run under ThreadSanitizer.
q47_label_cases(thread test_platform "^PlatformThread\\.")
# A thread adds files to a folder while another moves it.
q47_label_cases(thread test_platform "^CrossFileSystemMoveTest\\.FilesAddedMeanwhileStayInTheSource$")
# Another thread changes the folder while a file is written beside another,
# and several threads copy over one file, or make it, at once.
q47_label_cases(thread test_platform "^FileBesideTest\\.(APipePutAtTheFilesNameJustBeforeTheRenameIsNeverReplaced|CopiesOverOneFileFromSeveralThreadsEachTakeItsPlaceWhole|FirstCopiesOfOneFileFromTwoThreadsBothTakeItsPlace)$")
