# Threads of the platform layer, run under ThreadSanitizer.
q47_label_cases(thread test_platform "^PlatformThread\\.")
# A thread adds files to a folder while another moves it.
q47_label_cases(thread test_platform "^CrossFileSystemMoveTest\\.FilesAddedMeanwhileStayInTheSource$")
