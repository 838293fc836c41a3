import QtQuick
import Dz.Kit

// The cart as a full-screen page over the screen that contains it, while `open` is true. It
// enters from and leaves to the bottom edge in 0.22 s, easing out. The content is created on
// each opening (also one that comes while the page still leaves) and destroyed once the page has
// left, so the cart pane starts with fresh view states every time. Closed, it draws nothing and
// lets touches through.
//
//   open: bool              the owner's flag; the page never writes it
//   content: Component      (default) the page's content
FullScreenPage {
    duration: 220
}
