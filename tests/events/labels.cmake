# The event registry: publications on several threads while listeners come
# and go, a listener destroyed while another thread is calling it, and
# publications from a worker being stopped.
q47_label_cases(thread test_events
                "^EventPublisher\\.ConcurrentPublishersAndSubscribers$"
                "^EventListener\\.DestructionWaitsForACallOnAnotherThread$"
                "^ScriptEventSubscriberTest\\.WorkerBeingStoppedGivesUp"
                "^ScriptEventSubscriberTest\\.PublicationsFromOtherThreads")
