# The network's worker and the threads that use connections beside it.
q47_label_cases(thread test_net "^ReliableDelivery\\." "^NetWorker\\." "^ConnectionManager\\." "^q47netThreads\\."
                "^TcpWriteTest\\." "^SlowPeerWriteTest\\."
                "^SocketClose\\." "^SocketEvents\\.AListeningSocketHearsEventsOnlyOnceMadeWhole$")
q47_label_tests(thread q47host "^net/tcp_accept_race$" "^net/tcp_partial_value$" "^net/tcp_flood$"
                "^net/tcp_exchange$" "^net/tcp_destroy_wakes_write$"
                "^net/udp_send_beside_close$" "^net/guide_network$" "^net/listener_error_on_worker$")
