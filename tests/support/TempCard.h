// A sample card in a temporary folder of its own, for the test programs
// that write one card and share it among their tests:
//
//     static const std::unique_ptr<test::TempCard> card = test::WriteTempCard(options);
#pragma once

#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <memory>

namespace tl::test {

struct TempCard {
    TempDir dir;
    samplecard::SampleCardResult result;
};

// Writes the card of options into "card" of a new temporary folder (the
// options' output folder is set here); the folder goes with the object.
inline std::unique_ptr<TempCard> WriteTempCard(samplecard::SampleCardOptions options)
{
    auto card = std::make_unique<TempCard>();
    options.outDir = card->dir.file(QStringLiteral("card"));
    card->result = samplecard::WriteSampleCard(options);
    return card;
}

}  // namespace tl::test
