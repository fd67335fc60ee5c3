# The event registry: publications on several threads while listeners come
# and go, a listener destroyed while another thread is calling it,
# publications from a worker being stopped, and a subscription ended while
# its call waits to enter another state.
q47_label_cases(thread test_events
                "^EventPublisher\\.ConcurrentPublishersAndSubscribers$"
                "^EventListener\\.DestructionWaitsForACallOnAnotherThread$"
                "^ScriptEventSubscriberTest\\.WorkerBeingStoppedGivesUp"
                "^ScriptEventSubscriberTest\\.PublicationsFromOtherThreads"
                "^ScriptEventSubscriberTest\\.EndingASubscriptionWhoseCallWaitsForAnotherState$")
# A state's subscription table changed by its own thread and by its functions
# that another thread's publications run, both ways round.
q47_label_tests(thread q47host "^host/events_table_threads$")
# Listeners of short-lived script threads' states called while those states
# end, and listeners of two states publishing into each other down to the
# limit of nested calls.
q47_label_tests(thread q47host "^host/events_into_ending_states$" "^host/events_nesting_across_states$")
# Two script threads replaced by name from listeners that the main thread
# and their workers run inside each other's states.
q47_label_tests(thread q47host "^host/events_replaced_while_inside$")
# A listener of a script thread's state stops that thread and starts a child
# whose continue function is asked in the stopped state.
q47_label_tests(thread q47host "^host/events_parent_stopped_from_inside$")
