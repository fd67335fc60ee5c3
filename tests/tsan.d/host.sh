# Host pieces that cross threads beyond the base list: a script's waits that
# let go of its state's lock, and publications from a worker being stopped.
targets+=(test_events)
pattern+='|threads_from_top_level|WorkerBeingStoppedGivesUp|ScopedRelease|PublicationsFromOtherThreads'
