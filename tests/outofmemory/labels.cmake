# New threads whose allocations fail as they first use what a thread keeps
# for itself, or as they first make an engine (the network's starts its
# worker), and engines' threads the system refuses; the sanitizers' trees
# have no such program.
if(NOT Q47_SANITIZE AND NOT Q47_TSAN)
  q47_label_cases(thread test_outofmemory "^ThreadFirstUseOutOfMemory" "^Each/EngineFirstMaking"
                  "^EngineThreadRefused")
endif()
