// Kitcopier: copies a setup file into the current folder. Exits 0 when the
// file is in place, 1 when nothing was copied, 2 on a bad command line.
#include "Kitcopier.h"

#include <QCoreApplication>
#include <QDir>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    // Whoever starts us may still be closing the file we are about to replace.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    const auto outcome = tl::copier::RunCopy(args, QDir::currentPath());
    using tl::copier::CopyResult;
    switch (outcome.result) {
    case CopyResult::Copied:
    case CopyResult::AlreadyInPlace:
        return 0;
    case CopyResult::BadCommandLine:
        std::fprintf(stderr, "Kitcopier: %s\n", qPrintable(outcome.error));
        return 2;
    case CopyResult::NoSource:
    case CopyResult::Failed:
        break;
    }
    std::fprintf(stderr, "Kitcopier: nothing copied: %s\n", qPrintable(outcome.error));
    return 1;
}
