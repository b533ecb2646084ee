// Shared test helpers live beside this file; this unit keeps the library non-empty.
namespace tandrel::testsupport {
int Anchor() noexcept { return 0; }
}  // namespace tandrel::testsupport
