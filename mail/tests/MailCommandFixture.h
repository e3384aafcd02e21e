// The fixture of the road tests of coursehost mail: the program as built,
// run by the shell against the servers of scripts/mail-server, with the
// sandbox's registry and temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "MailTestSupport.h"

#ifdef COURSEHOST
struct MailRun {
    int rc = -1;
    std::string out, err;
};

class MailCommandFixture : public ::testing::Test {
protected:
    const TestFolder& F() const { return m_sandbox.Folder(); }
    std::string S(const std::string& name) const { return m_servers.Linux(name); }

    // coursehost mail ARGS with the sandbox's registry and temporary folder;
    // environment is put before the program, input is piped to it.
    MailRun Mail(const std::string& arguments, const std::string& environment = "", const std::string& input = "",
                 const std::string& runAs = "", const std::string& command0 = "mail")
    {
        const std::string out = F().Linux("cmd.out"), err = F().Linux("cmd.err"), rc = F().Linux("cmd.rc");
        std::string command = "TZ=UTC VELMORA_REGISTRY_DIR=" + MailShellQuote(F().Linux("registry")) +
                              " VELMORA_TEMP=" + MailShellQuote(m_temp.empty() ? F().Linux("temp") : m_temp) + " " +
                              environment + " " + runAs + MailShellQuote(COURSEHOST) + " " + command0 + " " + arguments +
                              " >" + MailShellQuote(out) + " 2>" + MailShellQuote(err) + "; echo $? >" + MailShellQuote(rc);
        if (!input.empty()) command = "printf '%s\\n' " + MailShellQuote(input) + " | (" + command + ")";
        MailRun run;
        if (std::system(command.c_str()) != 0) return run;
        run.rc = std::atoi(MailReadAll(rc).c_str());
        run.out = MailReadAll(out);
        run.err = MailReadAll(err);
        return run;
    }
    // An account file of the sandbox.
    std::string Account(const std::string& name, const std::string& user, const std::string& to, WORD smtp, WORD pop)
    {
        F().Put(name, "[Mailbox]\nBase=base\nUser=" + user + "\n[Smtp]\nServer=127.0.0.1\nPort=" + std::to_string(smtp) +
                          "\nAddress=" + user + "@example.org\nName=" + user + "\nTo=" + to + "\n[Pop3]\nServer=127.0.0.1\nPort=" +
                          std::to_string(pop) + "\nUser=" + user + "\n[Security]\nTls=required\nCAFile=" +
                          S("certs/ca.pem") + "\n");
        return MailShellQuote(F().Linux(name));
    }
    // The learner's account file that only receives, from the POP3 server on port pop.
    std::string PupilPop3Account(WORD pop)
    {
        F().Put("pupil.ini", "[Mailbox]\nBase=base\nUser=pupil\n[Pop3]\nServer=127.0.0.1\nPort=" + std::to_string(pop) +
                                 "\nUser=pupil\n[Security]\nCAFile=" + S("certs/ca.pem") + "\n");
        return MailShellQuote(F().Linux("pupil.ini"));
    }
    // A server folder holding the one test CA's certificates.
    std::string ServerFolder(const std::string& name)
    {
        const std::string folder = S(name);
        std::filesystem::create_directories(folder);
        for (const char* file : {"ca.pem", "server.pem", "server.key"})
            std::filesystem::copy_file(S("certs/") + file, folder + "/" + file);
        return folder;
    }
    // The one attached file of a mail the SMTP server recorded, as python3's
    // email package decodes it.
    std::string AttachedOf(const std::string& eml)
    {
        const std::string out = S("attached.bin");
        const std::string script =
            "import email, sys\n"
            "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
            "parts = [p for p in m.walk() if p.get_filename()]\n"
            "open(sys.argv[2], 'wb').write(parts[0].get_payload(decode=True) if len(parts) == 1 else b'')\n";
        const std::string command = "/usr/bin/python3 -c " + MailShellQuote(script) + " " + MailShellQuote(eml) + " " +
                                    MailShellQuote(out);
        if (std::system(command.c_str()) != 0) return "<python failed>";
        return MailReadAll(out);
    }

    // The prefix that runs the program as nobody when the test runs as root
    // (root writes anything), with the sandbox open to it and a temporary
    // folder of its own; empty otherwise.
    std::string AsUser()
    {
        if (::geteuid() != 0) return "";
        (void)std::system(("chmod -R a+rwX " + MailShellQuote(F().Linux())).c_str());
        m_temp = F().Linux("nobody-temp");
        return "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=" + MailShellQuote(F().Linux()) + " ";
    }
    // An account file of the sandbox for the mailbox of user, sending to
    // 127.0.0.1:smtp; extra lines follow.
    std::string SendAccount(const std::string& name, const std::string& user, WORD smtp, const std::string& extra = "")
    {
        F().Put(name, "[Mailbox]\nBase=base\nUser=" + user + "\n[Smtp]\nServer=127.0.0.1\nPort=" + std::to_string(smtp) +
                          "\nAddress=" + user + "@example.org\nName=" + user + "\nTo=tutor@example.org\n" + extra);
        return MailShellQuote(F().Linux(name));
    }
    // The mails an SMTP server of the script has recorded.
    static int Recorded(const MailServer& server)
    {
        int n = 0;
        while (server.Exists("mails/" + std::to_string(n + 1) + ".env")) ++n;
        return n;
    }
    void MakeCerts()
    {
        ASSERT_EQ(std::system((MailServerScript() + " certs " + MailShellQuote(S("certs")) + " >/dev/null").c_str()), 0);
    }

    MailSandbox m_sandbox;
    TestFolder m_servers;  // outside the sandbox: no password may reach the sandbox
    std::string m_temp;    // the program's temporary folder, when not the sandbox's
};
#endif
