// A window's outer rectangle saved and restored: the same over sessions,
// whatever decoration the window system adds, also when the window is placed
// before the window system has framed it.
#include "player/control/WindowFrame.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace tl {
namespace {

// One session of a tool window as a window system with this decoration runs
// it: placed at the stored rectangle before it was ever shown (the decoration
// not yet known), framed, corrected, then saved when the program closes.
ProfileRect RunSession(const ProfileRect& stored, const QMargins& decoration)
{
    const QRect outer = ToQRect(stored);
    const QMargins unknown;
    QRect client = ClientRectForFrame(outer, unknown);
    // The position is given as the frame's: the window system puts the
    // frame there and the client inside it.
    client.moveTopLeft(outer.topLeft() + QPoint(decoration.left(), decoration.top()));
    if (const auto corrected = CorrectedClientRect(outer, unknown, decoration))
        client = *corrected;
    // Placed again later in the session (the map or tool button), now with
    // the decoration known.
    client = ClientRectForFrame(ToQRect(ToProfileRect(client.marginsAdded(decoration))), decoration);
    return ToProfileRect(client.marginsAdded(decoration));
}

TEST(WindowFrame, ARectangleStaysTheSameOverThreeSessions)
{
    const ProfileRect stored{801, 525, 1600, 1000};
    for (const QMargins& decoration : {QMargins(), QMargins(1, 20, 1, 4), QMargins(4, 37, 4, 4)}) {
        ProfileRect r = stored;
        for (int session = 1; session <= 3; ++session) {
            r = RunSession(r, decoration);
            EXPECT_EQ(r, stored) << "session " << session << " decoration top " << decoration.top();
        }
    }
}

TEST(WindowFrame, ClientAndCorrection)
{
    const QRect outer(100, 50, 400, 300);
    EXPECT_EQ(ClientRectForFrame(outer, QMargins(1, 20, 1, 4)), QRect(101, 70, 398, 276));
    // A decoration larger than the rectangle leaves a client of 1 x 1.
    EXPECT_EQ(ClientRectForFrame(QRect(0, 0, 10, 10), QMargins(5, 30, 5, 5)).size(), QSize(1, 1));
    // Nothing to correct while the decoration is what the placement assumed.
    EXPECT_FALSE(CorrectedClientRect(outer, QMargins(1, 20, 1, 4), QMargins(1, 20, 1, 4)));
    EXPECT_EQ(CorrectedClientRect(outer, QMargins(), QMargins(1, 20, 1, 4)), QRect(101, 70, 398, 276));
    EXPECT_EQ(ToProfileRect(ToQRect(ProfileRect{-5, 7, 300, 200})), (ProfileRect{-5, 7, 300, 200}));
}

TEST(WindowFrame, PlacedWindowsReadBackTheirRectangle)
{
    // A tool window never shown, and one shown and hidden again.
    QWidget parent;
    QWidget tool(&parent, Qt::Tool);
    PlaceWindowFrame(&tool, ProfileRect{120, 80, 520, 380});
    tool.show();
    EXPECT_EQ(WindowFrameRect(&tool), (ProfileRect{120, 80, 520, 380}));
    tool.hide();
    PlaceWindowFrame(&tool, ProfileRect{10, 20, 310, 320});
    tool.show();
    EXPECT_EQ(WindowFrameRect(&tool), (ProfileRect{10, 20, 310, 320}));
    // A frameless window and a child take the rectangle as it is.
    QWidget frameless(nullptr, Qt::Window | Qt::FramelessWindowHint);
    PlaceWindowFrame(&frameless, ProfileRect{0, 0, 800, 500});
    EXPECT_EQ(frameless.geometry(), QRect(0, 0, 800, 500));
    QWidget child(&parent);
    PlaceWindowFrame(&child, ProfileRect{5, 6, 50, 60});
    EXPECT_EQ(child.geometry(), QRect(5, 6, 45, 54));
}

}  // namespace
}  // namespace tl
