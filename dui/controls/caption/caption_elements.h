// The caption elements a host makes for its style bits: the icon picture
// (bit 1), the title label (bit 2) and one caption button per bit from 4 to
// 256. The host core knows them only through its caption factory; installing
// the factory once at start-up, before the first AttachWindow, gives hosts
// their caption.
#pragma once

namespace tandrel {

// Registers the makers of the icon, the title and the caption buttons with
// the host (SetCaptionFactory). Safe to call again.
void InstallCaptionElements();

}  // namespace tandrel
