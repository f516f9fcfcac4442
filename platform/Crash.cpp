/*
 * Turns a fatal signal or a call of std::terminate into one crash record, hands it to the
 * installed hook and then ends the process by the signal's default action. Both entry points share
 * g_state, and the g_busy latch lets just the first of them fill it. The rest serves the making of
 * a report: memory reads that fail instead of faulting, look-up of modules, symbols and source
 * lines, and a window with standard error as its fallback. Handlers are installed once for the
 * process, but the alternate signal stack belongs to a thread, so each thread that should survive
 * its own stack overflow has to prepare one.
 */
#include "platform/Crash.h"

#include <SDL.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <typeinfo>

#include "platform/Paths.h"

extern char** environ;

namespace platform {
namespace {

// g_previous is indexed in step with this list; installing and removing both walk it by the same
// index.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
// Big enough for the whole report, which is built on it after a stack overflow.
constexpr size_t kAltStackSize = size_t{1} << 20;
// A refused access this close to the stack pointer ran into the stack's guard.
constexpr uintptr_t kStackOverflowReach = 64 * 1024;
// Longer than the symbol look-up may take (its tool gets 20 seconds).
constexpr unsigned kReportSeconds = 60;

// Atomic because whichever thread faults loads it. A null hook means the process still ends, just
// without a report.
std::atomic<CrashHook> g_hook{nullptr};
// Set by the first fault; any fault after it ends the process at once.
std::atomic<int> g_busy{0};
// Keeps a second install from saving our own handlers into g_previous, which would make removal
// restore them instead of the earlier ones.
bool g_installed = false;
struct sigaction g_previous[kSignalCount];
std::terminate_handler g_previous_terminate = nullptr;
// Static, so that filling the record needs neither the allocator nor room on the stack. The winner
// of g_busy is its one writer, so it has no lock.
CrashState g_state;

// The kernel's thread number, fetched by a raw system call; it is not the pthread_t value.
uint32_t thread_id() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

// Ends the process by the signal with its default action, so that the parent sees the crash.
void end_with_default_action(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  // A signal is blocked while its own handler runs, so without unblocking it the raise below would
  // stay pending instead of ending the process.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  // Not reached: the default action of every fatal signal ends the process.
  ::syscall(SYS_exit_group, 128 + signal);
}

// A fault inside the allocator or the loader leaves their locks held, and the report, which
// needs both, would wait forever. The alarm ends such a process; showing the window stops it.
void arm_watchdog() {
  // The default action is put back first, since a SIGALRM handler installed by the program could
  // swallow the alarm and leave the process hanging.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  ::alarm(kReportSeconds);
}

void reset_state(CrashState& state) {
  // A plain memset: the record is filled inside a signal handler.
  std::memset(static_cast<void*>(&state), 0, sizeof state);
}

uint16_t current_ds() {
  uint16_t value = 0;
#if defined(__x86_64__)
  asm volatile("mov %%ds, %0" : "=r"(value));
#endif
  return value;
}

uint16_t current_es() {
  uint16_t value = 0;
#if defined(__x86_64__)
  asm volatile("mov %%es, %0" : "=r"(value));
#endif
  return value;
}

uint16_t current_ss() {
  uint16_t value = 0;
#if defined(__x86_64__)
  asm volatile("mov %%ss, %0" : "=r"(value));
#endif
  return value;
}

// Copies the general registers from the context. With from_signal the flags and segment selectors
// come from what the kernel saved; a context made by getcontext does not carry them, so they are
// read live and describe this function rather than the caller. On processors other than x86-64
// nothing is written and the zeros of reset_state remain.
void fill_registers(const ucontext_t& context, bool from_signal, CrashRegisters& out) {
#if defined(__x86_64__)
  const greg_t* g = context.uc_mcontext.gregs;
  auto reg = [g](int index) { return static_cast<uint64_t>(g[index]); };
  out.rax = reg(REG_RAX);
  out.rbx = reg(REG_RBX);
  out.rcx = reg(REG_RCX);
  out.rdx = reg(REG_RDX);
  out.rsi = reg(REG_RSI);
  out.rdi = reg(REG_RDI);
  out.r8 = reg(REG_R8);
  out.r9 = reg(REG_R9);
  out.r10 = reg(REG_R10);
  out.r11 = reg(REG_R11);
  out.r12 = reg(REG_R12);
  out.r13 = reg(REG_R13);
  out.r14 = reg(REG_R14);
  out.r15 = reg(REG_R15);
  out.rip = reg(REG_RIP);
  out.rsp = reg(REG_RSP);
  out.rbp = reg(REG_RBP);
  // The data segments are flat and the same for every thread; the kernel does not save them.
  out.ds = current_ds();
  out.es = current_es();
  // A provisional value: the signal branch replaces it when the kernel has saved the real one.
  out.ss = current_ss();
  if (from_signal) {
    out.eflags = static_cast<uint32_t>(reg(REG_EFL));
    // cs, gs, fs and (when the kernel says it saved it) ss, 16 bits each.
    uint64_t segments = reg(REG_CSGSFS);
    // The casts keep the low 16 bits after each shift: 0x002b000000000033 gives cs 0x33, gs 0, fs
    // 0 and ss 0x2b.
    out.cs = static_cast<uint16_t>(segments);
    out.gs = static_cast<uint16_t>(segments >> 16);
    out.fs = static_cast<uint16_t>(segments >> 32);
    constexpr unsigned long kContextHasSs = 0x2;
    if ((context.uc_flags & kContextHasSs) != 0) out.ss = static_cast<uint16_t>(segments >> 48);
  } else {
    uint16_t cs = 0, fs = 0, gs = 0;
    uint64_t flags = 0;
    asm volatile("mov %%cs, %0" : "=r"(cs));
    asm volatile("mov %%fs, %0" : "=r"(fs));
    asm volatile("mov %%gs, %0" : "=r"(gs));
    asm volatile("pushfq\n\tpopq %0" : "=r"(flags));
    out.cs = cs;
    out.fs = fs;
    out.gs = gs;
    out.eflags = static_cast<uint32_t>(flags);
  }
#else
  (void)context;
  (void)from_signal;
  (void)out;
#endif
}

// The state collect_frame gets through the unwinder's void pointer. Frames are first counted off
// against skip, then stored until count reaches capacity.
struct UnwindWalk {
  CrashFrame* frames = nullptr;
  size_t capacity = 0;
  size_t count = 0;
  size_t skip = 0;
};

// The unwinder calls this once per frame, innermost first. _URC_NO_REASON asks for the next frame
// and any other answer ends the walk.
_Unwind_Reason_Code collect_frame(_Unwind_Context* context, void* argument) {
  auto& walk = *static_cast<UnwindWalk*>(argument);
  int before_instruction = 0;
  // before_instruction is set for a frame that a signal interrupted, where pc is the instruction
  // itself. In an ordinary frame pc is a return address, one past the call; symbolize needs to
  // know which of the two it has.
  uintptr_t pc = _Unwind_GetIPInfo(context, &before_instruction);
  if (pc == 0) return _URC_END_OF_STACK;
  if (walk.skip > 0) {
    --walk.skip;
    return _URC_NO_REASON;
  }
  if (walk.count >= walk.capacity) return _URC_END_OF_STACK;
  CrashFrame& frame = walk.frames[walk.count++];
  frame.pc = pc;
  frame.exact = before_instruction != 0;
  frame.frame = _Unwind_GetCFA(context);
  // On a damaged stack the frame address may point nowhere, so the words are fetched through
  // read_memory. It succeeds for the whole block or not at all, and a failure leaves zeros rather
  // than a half-filled array.
  if (!read_memory(frame.frame, frame.params, sizeof frame.params)) std::memset(frame.params, 0, sizeof frame.params);
  return _URC_NO_REASON;
}

// Frames of the handler itself come first; the report starts at the frame that faulted.
__attribute__((noinline)) void capture_signal_frames(CrashState& state) {
  // The 16 extra entries make room for the handler's own frames, which are dropped below; without
  // them they would eat into the frames kept for the report.
  CrashFrame frames[kMaxCrashFrames + 16];
  UnwindWalk walk{frames, kMaxCrashFrames + 16, 0, 0};
  _Unwind_Backtrace(collect_frame, &walk);
  size_t first = 0;
  for (size_t i = 0; i < walk.count; ++i) {
    // Matching on the saved instruction pointer finds where the handler's frames end. If no frame
    // matches, first stays 0 and the whole walk is kept, handler frames included.
    if (frames[i].pc == state.registers.rip) {
      first = i;
      break;
    }
  }
  for (size_t i = first; i < walk.count && state.frame_count < kMaxCrashFrames; ++i) {
    state.frames[state.frame_count++] = frames[i];
  }
  // After a match this pc is the faulting instruction, so symbolize must look it up as it is and
  // not one byte earlier.
  if (state.frame_count > 0) state.frames[0].exact = true;
}

// Entered on the alternate stack if the thread has one. The order matters: the watchdog is armed
// before anything that could block, and the registers are filled before the code and the frames,
// which are derived from rsp and rip.
void on_fatal_signal(int signal, siginfo_t* info, void* context) {
  // The exchange tests and sets in one step, so of two threads that fault together exactly one
  // sees 0 and goes on. A fault inside the hook also lands here and ends the process instead of
  // recursing.
  if (g_busy.exchange(1) != 0) {
    end_with_default_action(signal);
    return;
  }
  arm_watchdog();
  CrashState& state = g_state;
  reset_state(state);
  state.signal = signal;
  state.thread = thread_id();
  auto* ucontext = static_cast<ucontext_t*>(context);
  if (ucontext != nullptr) fill_registers(*ucontext, true, state.registers);
  state.address = static_cast<uintptr_t>(state.registers.rip);
  state.data_address = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
  // SI_USER is 0, which exception_code_for_signal reads as a signal sent by a process, so a
  // missing info yields no fault detail.
  state.code = exception_code_for_signal(signal, info != nullptr ? info->si_code : SI_USER, state.data_address,
                                         static_cast<uintptr_t>(state.registers.rsp));
  capture_signal_frames(state);
  if (CrashHook hook = g_hook.load()) hook(state);
  end_with_default_action(signal);
}

// Cuts the text to size - 1 characters and always terminates what it copies: with size 4, "abcdef"
// becomes "abc". A null text leaves out untouched, which here means the empty string left by
// reset_state.
void copy_text(char* out, size_t size, const char* text) {
  if (text == nullptr || size == 0) return;
  std::strncpy(out, text, size - 1);
  out[size - 1] = '\0';
}

void describe_current_exception(CrashState& state) {
  // The type is null for an exception that did not come from C++; the type name then stays empty.
  if (std::type_info* type = abi::__cxa_current_exception_type()) {
    // Type names come mangled as types, without the "_Z" of a function's name.
    int status = 0;
    // The demangler returns memory from malloc, hence the free below. When it fails the mangled
    // name is reported instead.
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    copy_text(state.exception_type, sizeof state.exception_type, status == 0 && name != nullptr ? name : type->name());
    std::free(name);
  }
  // Rethrowing is how the object can be reached without knowing its type. Exceptions not derived
  // from std::exception leave the text empty. The caller must have checked that there is a current
  // exception, since rethrowing a null pointer is undefined.
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& error) {
    copy_text(state.exception_text, sizeof state.exception_text, error.what());
  } catch (...) {
  }
}

// The throw site is the caller of the runtime's throw (or of the sanitizer's wrapper around it).
uintptr_t find_throw_site(const CrashState& state) {
  size_t site = 0;
  // Stopping one short of the end keeps site = i + 1 a valid index.
  for (size_t i = 0; i + 1 < state.frame_count; ++i) {
    Dl_info info{};
    // A return address may already belong to the next function, so the byte before it is looked
    // up.
    if (::dladdr(reinterpret_cast<void*>(state.frames[i].pc - 1), &info) == 0 || info.dli_sname == nullptr) continue;
    const char* name = info.dli_sname;
    if (std::strstr(name, "__cxa_throw") != nullptr || std::strstr(name, "__cxa_rethrow") != nullptr ||
        std::strstr(name, "rethrow_exception") != nullptr) {
      // The search goes on after a match, so the outermost one wins: with __cxa_throw in frame 2
      // and a wrapper around it in frame 3, site ends as 4, the code that threw. With no match it
      // stays 0, the innermost frame.
      site = i + 1;
    }
  }
  return state.frame_count > 0 ? state.frames[site].pc : 0;
}

// Reached through std::terminate, for instance by an uncaught exception. There is no signal
// context here, so the registers are taken on the spot and state.signal stays 0.
[[noreturn]] void on_terminate() {
  if (g_busy.exchange(1) != 0) {
    end_with_default_action(SIGABRT);
    // end_with_default_action is not declared noreturn, and a terminate handler must not return.
    std::_Exit(128 + SIGABRT);
  }
  arm_watchdog();
  CrashState& state = g_state;
  reset_state(state);
  state.thread = thread_id();
  ucontext_t context;
  if (::getcontext(&context) == 0) fill_registers(context, false, state.registers);
  bool has_exception = std::current_exception() != nullptr;
  state.code = has_exception ? kExceptionCxx : kExceptionFatalAppExit;
  if (has_exception) describe_current_exception(state);
  // The skip of 1 leaves this function out of the report; capture_stack already leaves out itself.
  state.frame_count = capture_stack(state.frames, kMaxCrashFrames, 1);
  state.address = has_exception ? find_throw_site(state) : static_cast<uintptr_t>(state.registers.rip);
  if (CrashHook hook = g_hook.load()) hook(state);
  end_with_default_action(SIGABRT);
  std::_Exit(128 + SIGABRT);
}

// --- Alternate signal stacks ---

struct ThreadCrashStack {
  // Start of the whole mapping, guard page included, as munmap needs it. Null means that this
  // thread has no stack of ours.
  void* memory;
  size_t mapped;
  stack_t previous;
};

// Trivial, so that a thread's record costs no registration with the C++ runtime: that is an
// allocation which a child forked while the thread runs (a death test beside the audio thread)
// finds unreferenced. The thread's key frees the stack at its end instead.
thread_local ThreadCrashStack t_crash_stack;

// Runs as the key's destructor on the ending thread, which is the one whose alternate stack
// sigaltstack changes. The kernel must be pointed elsewhere before the memory is unmapped, or a
// late signal would be delivered onto an address that is gone.
void release_crash_stack(void* record) {
  auto* stack = static_cast<ThreadCrashStack*>(record);
  if (stack->memory == nullptr) return;
  // Whoever had the alternate stack before (the sanitizer runtime, say) gets it back, since it
  // frees what it finds there when the thread ends.
  if ((stack->previous.ss_flags & SS_DISABLE) != 0 || stack->previous.ss_sp == nullptr) {
    stack_t disable{};
    disable.ss_flags = SS_DISABLE;
    ::sigaltstack(&disable, nullptr);
  } else {
    ::sigaltstack(&stack->previous, nullptr);
  }
  ::munmap(stack->memory, stack->mapped);
  // Marks the record as released, so a repeated call does nothing and prepare_crash_stack would
  // map a new stack.
  stack->memory = nullptr;
}

pthread_key_t crash_stack_key() {
  // A function-local static is initialised once even when several threads arrive together, so all
  // of them share one key.
  static const pthread_key_t key = [] {
    pthread_key_t made{};
    ::pthread_key_create(&made, release_crash_stack);
    return made;
  }();
  return key;
}

// --- Modules and symbols ---

struct Segment {
  uintptr_t start = 0;
  uintptr_t end = 0;  // included
  // Counts the loadable segments from 1 in header order; other program headers do not use up a
  // number.
  uint32_t number = 0;
};

// bias is the difference between where the module was loaded and the addresses written in its
// file. Subtracting it from a run-time address gives the address that symbol tables and addr2line
// use.
struct Module {
  std::string path;
  uintptr_t bias = 0;
  std::vector<Segment> segments;
};

int add_module(dl_phdr_info* info, size_t /*size*/, void* argument) {
  auto& modules = *static_cast<std::vector<Module>*>(argument);
  Module module;
  module.path = info->dlpi_name != nullptr ? info->dlpi_name : "";
  // The loader lists the main program first and with an empty name, so just the first entry gets
  // the executable's path. A later nameless module keeps the empty path, which ModuleSymbols::load
  // refuses.
  if (module.path.empty() && modules.empty()) module.path = executable_path();
  module.bias = static_cast<uintptr_t>(info->dlpi_addr);
  uint32_t number = 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    ++number;
    Segment segment;
    segment.start = module.bias + static_cast<uintptr_t>(header.p_vaddr);
    // The size in memory exceeds the size in the file where zero-initialised data follows, and
    // those addresses belong to the module too.
    segment.end = segment.start + static_cast<uintptr_t>(std::max(header.p_memsz, header.p_filesz));
    segment.number = number;
    module.segments.push_back(segment);
  }
  modules.push_back(std::move(module));
  // A non-zero answer would stop dl_iterate_phdr before the remaining modules.
  return 0;
}

std::vector<Module> loaded_modules() {
  std::vector<Module> modules;
  ::dl_iterate_phdr(add_module, &modules);
  return modules;
}

// The results point into modules, so the vector must outlive them and stay unchanged. An address
// outside the listed segments gives null and leaves segment_out alone.
const Module* module_for(const std::vector<Module>& modules, uintptr_t address, const Segment** segment_out) {
  for (const Module& module : modules) {
    for (const Segment& segment : module.segments) {
      if (address >= segment.start && address <= segment.end) {
        if (segment_out != nullptr) *segment_out = &segment;
        return &module;
      }
    }
  }
  return nullptr;
}

// value is an address as written in the file, before the bias is added, and name is an offset into
// ModuleSymbols::names.
struct FunctionSymbol {
  uint64_t value = 0;
  uint64_t size = 0;
  uint32_t name = 0;
};

// The function symbols of one module file, read from its full symbol table (static functions
// included), else from its dynamic one.
struct ModuleSymbols {
  std::vector<FunctionSymbol> functions;
  std::string names;
  bool has_debug_lines = false;

  bool load(const std::string& path);
  const FunctionSymbol* find(uint64_t address) const;
};

bool read_at(int fd, void* out, size_t size, uint64_t offset) {
  auto* bytes = static_cast<char*>(out);
  // pread may deliver less than asked, so it is repeated from where it stopped. Reaching the end
  // of the file early counts as failure, which callers rely on to reject truncated files.
  while (size > 0) {
    ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool ModuleSymbols::load(const std::string& path) {
  // Names without a directory, such as the kernel's virtual library, have no file to open.
  if (path.empty() || path[0] != '/') return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Closes the descriptor on each of the many early returns below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  Elf64_Ehdr header{};
  if (!read_at(fd, &header, sizeof header, 0)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return false;
  // The section headers are read straight into an array of Elf64_Shdr, so their size in the file
  // has to agree with that struct.
  if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0) return false;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!read_at(fd, sections.data(), sections.size() * sizeof(Elf64_Shdr), header.e_shoff)) return false;

  if (header.e_shstrndx < sections.size()) {
    const Elf64_Shdr& table = sections[header.e_shstrndx];
    // The size comes from the file, so a limit of 64 MiB keeps a damaged header from causing a
    // huge allocation. Failing here costs just the source lines; the symbols are still read.
    if (table.sh_size < (64u << 20)) {
      std::string section_names(table.sh_size, '\0');
      if (read_at(fd, section_names.data(), section_names.size(), table.sh_offset)) {
        for (const Elf64_Shdr& section : sections) {
          if (section.sh_name >= section_names.size()) continue;
          const char* name = section_names.c_str() + section.sh_name;
          if (std::strcmp(name, ".debug_line") == 0) has_debug_lines = true;
        }
      }
    }
  }

  const Elf64_Shdr* symbols = nullptr;
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_type == SHT_SYMTAB) symbols = &section;
  }
  if (symbols == nullptr) {
    for (const Elf64_Shdr& section : sections) {
      if (section.sh_type == SHT_DYNSYM) symbols = &section;
    }
  }
  // sh_link of a symbol table is the index of the section that holds its names, so it is checked
  // before it is used as one.
  if (symbols == nullptr || symbols->sh_link >= sections.size() || symbols->sh_entsize != sizeof(Elf64_Sym)) {
    return false;
  }
  const Elf64_Shdr& strings = sections[symbols->sh_link];
  constexpr uint64_t kLimit = uint64_t{512} << 20;
  if (symbols->sh_size > kLimit || strings.sh_size > kLimit) return false;

  std::vector<Elf64_Sym> entries(symbols->sh_size / sizeof(Elf64_Sym));
  if (!read_at(fd, entries.data(), entries.size() * sizeof(Elf64_Sym), symbols->sh_offset)) return false;
  names.assign(strings.sh_size, '\0');
  if (!read_at(fd, names.data(), names.size(), strings.sh_offset)) return false;
  // Names are later read as C strings from an offset, so the table must end in a zero byte or the
  // last name would run past it.
  if (names.empty() || names.back() != '\0') names.push_back('\0');

  for (const Elf64_Sym& entry : entries) {
    unsigned type = ELF64_ST_TYPE(entry.st_info);
    if (type != STT_FUNC && type != STT_GNU_IFUNC) continue;
    // Imported functions are undefined here and have no address in this module; a name offset
    // outside the table could not be read.
    if (entry.st_shndx == SHN_UNDEF || entry.st_value == 0 || entry.st_name >= names.size()) continue;
    functions.push_back(FunctionSymbol{entry.st_value, entry.st_size, entry.st_name});
  }
  std::sort(functions.begin(), functions.end(), [](const FunctionSymbol& a, const FunctionSymbol& b) {
    // At equal addresses the larger symbol comes first. find walks backwards and therefore meets
    // the smaller, more specific one before it.
    return a.value != b.value ? a.value < b.value : a.size > b.size;
  });
  return !functions.empty();
}

// Needs the order made by load. With A at 0x1000 of size 0x100 and B at 0x1040 of size 0x10,
// address 0x1080 tries B first, which ends at 0x1050, and then answers A, which ends at 0x1100.
const FunctionSymbol* ModuleSymbols::find(uint64_t address) const {
  auto after = std::upper_bound(functions.begin(), functions.end(), address,
                                [](uint64_t value, const FunctionSymbol& symbol) { return value < symbol.value; });
  // Nested and aliased symbols share addresses: the nearest one that still covers the address.
  for (auto it = after; it != functions.begin();) {
    --it;
    // A size of 0 means the length is not recorded, as in some assembly code, so the nearest such
    // symbol is accepted.
    if (it->size == 0 || address < it->value + it->size) return &*it;
    // Gives up after 17 symbols, so that an address in a gap does not walk back through the whole
    // table.
    if (after - it > 16) break;
  }
  return nullptr;
}

// Runs a tool with its arguments (no shell) and collects what it printed; false when it could
// not be run, failed or did not finish in time.
bool run_tool(const std::vector<std::string>& arguments, std::string& output) {
  int pipe_ends[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on its standard
  // output does not inherit the flag.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // posix_spawnp wants non-const pointers but does not write through them. They point into
  // arguments, which outlives the call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (spawned != 0) {
    ::close(pipe_ends[0]);
    return false;
  }
  bool finished = false;
  char buffer[4096];
  for (;;) {
    pollfd poll_fd{pipe_ends[0], POLLIN, 0};
    // A tool that hangs must not keep the report from being shown.
    int ready = ::poll(&poll_fd, 1, 20000);
    if (ready < 0 && errno == EINTR) continue;
    // A time-out or an error leaves finished false, so the child is killed below and its output is
    // not used.
    if (ready <= 0) break;
    ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero bytes mean that all write ends are closed. This can happen because the parent closed
      // its own copy after the spawn; otherwise the loop would wait for itself.
      finished = n == 0;
      break;
    }
    output.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_ends[0]);
  // Without the kill, waitpid could block on a hung tool. The wait is needed in either case, so
  // that no zombie is left.
  if (!finished) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Source lines of module addresses (relative to the module's load address) through addr2line.
void add_source_lines(const std::string& path, const std::vector<std::pair<size_t, uint64_t>>& requests,
                      std::vector<CodeSymbol>& symbols) {
  // addr2line answers with one line per address in the order given, so the answers below are
  // matched to the requests by position alone.
  std::vector<std::string> arguments = {"addr2line", "-e", path};
  for (const auto& request : requests) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(request.second));
    arguments.emplace_back(text);
  }
  std::string output;
  if (!run_tool(arguments, output)) return;
  size_t position = 0;
  for (const auto& request : requests) {
    if (position >= output.size()) break;
    size_t end = output.find('\n', position);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(position, end - position);
    position = end + 1;
    if (size_t note = line.find(" ("); note != std::string::npos) line.erase(note);
    // Searching from the right finds the colon before the number even when the path contains
    // colons.
    size_t colon = line.rfind(':');
    if (colon == std::string::npos) continue;
    std::string file = line.substr(0, colon);
    int number = std::atoi(line.c_str() + colon + 1);
    if (file.empty() || file == "??" || number <= 0) continue;
    symbols[request.first].file = file;
    symbols[request.first].line = number;
  }
}

}  // namespace

// Maps a signal and its si_code to one of the exception codes. For SIGSEGV the distance between
// the refused address and the stack pointer decides: with the pointer at 0x7ffd00010000, a fault
// at 0x7ffd0000ff80 is 0x80 away and counts as stack overflow, while a fault at address 16 is far
// beyond the 65536 bytes and counts as an access violation.
uint32_t exception_code_for_signal(int signal, int detail, uintptr_t fault_address, uintptr_t stack_pointer) {
  // A signal that a process sent (kill, raise, abort) carries no fault detail.
  bool from_fault = detail > 0;
  switch (signal) {
    case SIGSEGV:
      // The frame that overflows may store above its freshly lowered stack pointer as well as
      // push below it.
      if (from_fault && fault_address != 0 &&
          (fault_address < stack_pointer ? stack_pointer - fault_address : fault_address - stack_pointer) <=
              kStackOverflowReach) {
        return kExceptionStackOverflow;
      }
      return kExceptionAccessViolation;
    case SIGBUS:
      if (from_fault && detail == BUS_ADRALN) return kExceptionDatatypeMisalignment;
      // The remaining bus errors concern memory that is mapped but cannot be supplied, such as a
      // mapped file that has since become shorter.
      return from_fault ? kExceptionInPageError : kExceptionAccessViolation;
    case SIGILL:
      if (from_fault && (detail == ILL_PRVOPC || detail == ILL_PRVREG)) return kExceptionPrivilegedInstruction;
      return kExceptionIllegalInstruction;
    case SIGFPE:
      if (!from_fault) return kExceptionFloatInvalidOperation;
      switch (detail) {
        case FPE_INTDIV: return kExceptionIntDivideByZero;
        case FPE_INTOVF: return kExceptionIntOverflow;
        case FPE_FLTDIV: return kExceptionFloatDivideByZero;
        case FPE_FLTOVF: return kExceptionFloatOverflow;
        case FPE_FLTUND: return kExceptionFloatUnderflow;
        case FPE_FLTRES: return kExceptionFloatInexactResult;
        case FPE_FLTSUB: return kExceptionArrayBoundsExceeded;
        default: return kExceptionFloatInvalidOperation;
      }
    case SIGABRT: return kExceptionFatalAppExit;
    default: return kExceptionAccessViolation;
  }
}

// A further call while installed just swaps the hook. False means that at least one signal could
// not be taken over; the others are installed all the same, and remove_crash_hook still has to
// undo them.
bool install_crash_hook(CrashHook hook) {
  // Stored before the handlers go in, so a fault right after their installation already finds it.
  g_hook.store(hook);
  if (g_installed) return true;
  // The unwinder loads its helpers on first use; that must not first happen inside a handler.
  CrashFrame warm_up[2];
  capture_stack(warm_up, 2, 0);
  // Covers the calling thread alone. Other threads have to call prepare_crash_stack themselves.
  prepare_crash_stack();
  bool ok = true;
  for (size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    // SA_ONSTACK moves the handler to the alternate stack, without which a stack overflow would
    // leave it no room to run. SA_SIGINFO supplies the fault details and the register context.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    if (::sigaction(kFatalSignals[i], &action, &g_previous[i]) != 0) ok = false;
  }
  g_previous_terminate = std::set_terminate(on_terminate);
  g_installed = true;
  return ok;
}

// The handlers go first and the hook last, so a fault in between that still reaches our handler
// finds a hook. Alternate stacks stay in place until their threads end.
void remove_crash_hook() {
  if (!g_installed) return;
  for (size_t i = 0; i < kSignalCount; ++i) ::sigaction(kFatalSignals[i], &g_previous[i], nullptr);
  std::set_terminate(g_previous_terminate);
  g_installed = false;
  g_hook.store(nullptr);
}

bool prepare_crash_stack() {
  ThreadCrashStack& stack = t_crash_stack;
  // Calling this again on the same thread is harmless and keeps the first stack.
  if (stack.memory != nullptr) return true;
  size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  // With pages of 4096 bytes this is 1048576 + 4096 = 1052672 bytes. The guard is extra, so the
  // usable part keeps its full size.
  size_t mapped = kAltStackSize + page;
  void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return false;
  // A guard page below, so that overrunning the handler's stack faults instead of writing over
  // whatever lies there.
  ::mprotect(memory, page, PROT_NONE);
  stack_t alternate{};
  // Stacks grow downwards, so the guard page lies at the low end and the usable part begins just
  // above it.
  alternate.ss_sp = static_cast<char*>(memory) + page;
  alternate.ss_size = kAltStackSize;
  alternate.ss_flags = 0;
  if (::sigaltstack(&alternate, &stack.previous) != 0) {
    ::munmap(memory, mapped);
    return false;
  }
  // Recorded after sigaltstack has succeeded, so a failed attempt leaves memory null and can be
  // repeated. A non-null value under the key is what makes pthread run release_crash_stack at the
  // thread's end.
  stack.memory = memory;
  stack.mapped = mapped;
  ::pthread_setspecific(crash_stack_key(), &stack);
  return true;
}

__attribute__((noinline)) void raise_access_violation() {
  // The address comes through a volatile, so the compiler can neither see nor drop the store.
  static volatile uintptr_t target = 16;
  *reinterpret_cast<volatile int*>(target) = 0;
}

__attribute__((noinline)) size_t capture_stack(CrashFrame* frames, size_t capacity, size_t skip) {
  // The first frame the unwinder reports is this function, so one more is skipped. That is why it
  // must not be inlined: the extra skip would then swallow a frame of the caller.
  UnwindWalk walk{frames, capacity, 0, skip + 1};
  _Unwind_Backtrace(collect_frame, &walk);
  return walk.count;
}

// Copies memory that may not be mapped. The kernel does the reading on the process's own pid, so a
// bad address comes back as an error instead of raising a signal inside the crash handler.
bool read_memory(uintptr_t address, void* out, size_t size) {
  if (size == 0) return true;
  iovec local{out, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  ssize_t n = ::syscall(SYS_process_vm_readv, ::getpid(), &local, 1UL, &remote, 1UL, 0UL);
  if (n == static_cast<ssize_t>(size)) return true;
  // A short copy counts as failure, as does a bad address. Just a refused or absent system call
  // leads on to the pipe.
  if (n >= 0 || (errno != ENOSYS && errno != EPERM)) return false;
  // Where the call is not allowed, a pipe copies the bytes: writing memory that is not there
  // fails with EFAULT instead of faulting. Raw calls keep the sanitizer from checking the bytes.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  // One thread writes first and reads afterwards, so this way suits small blocks that fit into the
  // pipe's buffer.
  bool ok = ::syscall(SYS_write, ends[1], reinterpret_cast<const void*>(address), size) == static_cast<long>(size) &&
            ::syscall(SYS_read, ends[0], out, size) == static_cast<long>(size);
  ::close(ends[0]);
  ::close(ends[1]);
  return ok;
}

bool find_module_segment(uintptr_t address, std::string& path, uint32_t& segment, uint32_t& offset) {
  std::vector<Module> modules = loaded_modules();
  const Segment* found = nullptr;
  const Module* module = module_for(modules, address, &found);
  if (module == nullptr || found == nullptr) return false;
  path = module->path;
  segment = found->number;
  // Counted from the start of the segment, not of the module: address 0x555555555234 in a segment
  // starting at 0x555555555000 gives 0x234. The outputs are left alone when no module is found.
  offset = static_cast<uint32_t>(address - found->start);
  return true;
}

// Answers one symbol per address at the same index; whatever cannot be found stays empty. The
// module's own symbol table is tried first, then dladdr, and source lines are added at the end. It
// allocates, opens files and starts a tool, so in a crash it depends on the watchdog.
std::vector<CodeSymbol> symbolize(const std::vector<CodeAddress>& addresses) {
  std::vector<CodeSymbol> symbols(addresses.size());
  std::vector<Module> modules = loaded_modules();
  // One table per path, so a module's file is read once however many frames lie in it. A table
  // that failed to load is kept too and not tried again.
  std::map<std::string, std::unique_ptr<ModuleSymbols>> tables;
  std::map<std::string, std::vector<std::pair<size_t, uint64_t>>> line_requests;

  for (size_t i = 0; i < addresses.size(); ++i) {
    const CodeAddress& address = addresses[i];
    if (address.pc == 0) continue;
    // A return address can lie past the end of a call to a function that does not return.
    uintptr_t lookup = address.exact ? address.pc : address.pc - 1;
    CodeSymbol& symbol = symbols[i];
    const Module* module = module_for(modules, lookup, nullptr);
    if (module != nullptr) {
      auto& table = tables[module->path];
      if (!table) {
        table = std::make_unique<ModuleSymbols>();
        if (!table->load(module->path)) table->functions.clear();
      }
      uint64_t relative = lookup - module->bias;
      if (const FunctionSymbol* function = table->find(relative)) {
        std::string raw = table->names.c_str() + function->name;
        if (!demangle(raw, symbol.name)) symbol.name = raw;
        // Measured from the reported pc, not from the look-up address: a function at 0x1200 and a
        // return address at 0x1234 give 0x34, though 0x1233 was looked up.
        symbol.displacement = address.pc - (module->bias + function->value);
      }
      // Collected per module, so addr2line is started once for a file rather than once for each
      // frame. The index i leads its answer back to the right symbol.
      if (table->has_debug_lines) line_requests[module->path].emplace_back(i, relative);
    }
    // Helps where there is no file to read, but the loader knows just dynamic symbols, so static
    // functions stay nameless here.
    if (symbol.name.empty()) {
      Dl_info info{};
      if (::dladdr(reinterpret_cast<void*>(lookup), &info) != 0 && info.dli_sname != nullptr) {
        if (!demangle(info.dli_sname, symbol.name)) symbol.name = info.dli_sname;
        symbol.displacement = address.pc - reinterpret_cast<uintptr_t>(info.dli_saddr);
      }
    }
  }
  for (const auto& [path, requests] : line_requests) add_source_lines(path, requests, symbols);
  return symbols;
}

bool demangle(const std::string& name, std::string& out) {
  // Without this check the demangler would also accept type codes and turn a plain C function
  // named "i" into "int".
  if (name.size() < 2 || name[0] != '_' || name[1] != 'Z') return false;
  int status = 0;
  char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  if (status != 0 || text == nullptr) {
    std::free(text);
    return false;
  }
  out = text;
  std::free(text);
  return true;
}

SystemVersion system_version() {
  SystemVersion version;
  utsname names{};
  // On failure the version is returned as it was constructed.
  if (::uname(&names) != 0) return version;
  version.name = names.sysname;
  version.release = names.release;
  version.version = names.version;
  version.machine = names.machine;
  return version;
}

std::vector<std::pair<std::string, std::string>> driver_versions() {
  SDL_version linked{};
  // Asks the library loaded at run time, which can differ from the headers used to build; it works
  // before SDL is initialised.
  SDL_GetVersion(&linked);
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d", linked.major, linked.minor, linked.patch);
  return {{"SDL", text}};
}

// Judges by environment variables alone and opens no connection, so a true answer does not promise
// that a window will appear. A variable set to an empty text counts as unset.
bool crash_display_available() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
  auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
  };
  return named("DISPLAY") || named("WAYLAND_DISPLAY");
}

void show_crash_report(std::string_view caption, std::string_view message, std::string_view report,
                       std::string_view button) {
  // The report is out; reading it may take the user a while.
  ::alarm(0);
  if (crash_display_available()) {
    // The views need not end in a zero byte, while SDL takes C strings; these copies have to live
    // until SDL_ShowMessageBox returns.
    std::string caption_text(caption);
    std::string text(message);
    text += "\n\n";
    text.append(report);
    std::string button_text(button);
    SDL_MessageBoxButtonData close{};
    close.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    close.buttonid = 1;
    close.text = button_text.c_str();
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.title = caption_text.c_str();
    box.message = text.c_str();
    box.numbuttons = 1;
    box.buttons = &close;
    int pressed = 0;
    // Zero means the box was shown. Any failure falls through, so the report still reaches
    // standard error.
    if (SDL_ShowMessageBox(&box, &pressed) == 0) return;
  }
  std::string text(caption);
  text += "\n";
  text.append(message);
  text += "\n\n";
  text.append(report);
  if (text.empty() || text.back() != '\n') text += '\n';
  const char* data = text.data();
  size_t left = text.size();
  // write may accept just part of the text, so the rest is offered again. On an error other than
  // an interruption the loop stops, as nowhere else is left to report to.
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace platform
