user_pref("network.hosts.smtp_server", "unterminated
