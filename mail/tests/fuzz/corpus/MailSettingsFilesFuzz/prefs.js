// prefs
user_pref("mail.identity.useremail", "john@ns.example");
user_pref("mail.identity.username", "John Smith");
user_pref("network.hosts.smtp_server", "smtp.ns.example");
