// The hosts library always has at least this translation unit.
namespace zk {
const char* hostLibraryName() { return "zandork-hosts"; }
}  // namespace zk
