// libFuzzer target for the FTP reply reader (bytes from a server).
// Properties: the replies read do not depend on how the server's bytes are
// cut into chunks (unless a line overflows the limit); every reply's code is
// 0 or a three-digit code 100..599, and a reply without a code is never
// accepted.
#include "player/export/upload/FtpReply.h"
#include "tests/fuzz/FuzzSupport.h"

#include <vector>

namespace {

struct Reading {
    std::vector<tl::FtpReply> replies;
    bool overflow = false;
};

// Feeds bytes in chunks whose sizes come from cuts (1..64 each, cycling),
// reading every reply as soon as it is complete.
Reading Read(const QByteArray& bytes, const QByteArray& cuts)
{
    Reading r;
    tl::FtpReplyReader reader;
    qsizetype at = 0;
    qsizetype k = 0;
    while (at < bytes.size()) {
        const qsizetype n = cuts.isEmpty() ? bytes.size() : 1 + (std::uint8_t(cuts[k++ % cuts.size()]) % 64);
        reader.Feed(bytes.mid(at, n));
        at += n;
        while (auto reply = reader.Next())
            r.replies.push_back(*reply);
    }
    r.overflow = reader.Overflow();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray cuts, bytes;
    tl::fuzz::SplitInput(data, size, &cuts, &bytes);
    if (cuts.size() > 64)
        cuts.truncate(64);

    const Reading whole = Read(bytes, {});
    const Reading chunked = Read(bytes, cuts);
    for (const Reading* r : {&whole, &chunked}) {
        for (const tl::FtpReply& reply : r->replies) {
            if (reply.code != 0 && (reply.code < 100 || reply.code > 599))
                __builtin_trap();
            if (reply.code == 0 && reply.Accepted())
                __builtin_trap();
        }
    }
    if (!whole.overflow && !chunked.overflow) {
        if (whole.replies.size() != chunked.replies.size())
            __builtin_trap();
        for (std::size_t i = 0; i < whole.replies.size(); ++i) {
            if (whole.replies[i].code != chunked.replies[i].code || whole.replies[i].text != chunked.replies[i].text)
                __builtin_trap();
        }
    }
    return 0;
}
