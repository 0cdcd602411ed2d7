// SPDX-License-Identifier: GPL-3.0-or-later
// The sandbox over wabt's interpreter (C++17: wabt 1.0.32's headers do not
// compile as C++20). One Instance owns its store and module; a call runs on a
// fresh wabt thread whose call stack is reserved to the configured depth, and
// our loop executes it one internal instruction at a time. Not thread-safe:
// one Instance is used by one thread at a time; instances are independent.

#include "PluginRunner/wasmbox/wasmbox.h"

#include <wabt/binary-reader.h>
#include <wabt/error.h>
#include <wabt/feature.h>
#include <wabt/interp/binary-reader-interp.h>
#include <wabt/interp/interp.h>
#include <wabt/opcode.h>

#include <cstring>
#include <new>
#include <optional>

namespace wi = wabt::interp;

namespace {

// The step loop needs a few private members of wabt's thread and
// instruction stream. Names in an explicit instantiation are exempt from
// access checks, so a member that is renamed fails to compile.
template <typename Tag, typename Tag::type Member>
struct Reach {
  // Each explicit instantiation below defines one non-template reach overload as a friend of its
  // class. The overload takes the tag by value and returns the member pointer given as template
  // argument.
  friend typename Tag::type reach(Tag) { return Member; }
};

// A tag names one private member: type spells out its exact pointer-to-member type. If wabt
// changes the member's type, the matching instantiation below no longer compiles.
struct ThreadFrames {
  using type = std::vector<wi::Frame> wi::Thread::*;
  // Declaring the friend here lets argument-dependent lookup find reach when it is called with a
  // ThreadFrames{}; the body comes from the instantiation of Reach.
  friend type reach(ThreadFrames);
};
struct ThreadValues {
  using type = std::vector<wi::Value> wi::Thread::*;
  friend type reach(ThreadValues);
};
struct ThreadStep {
  using type = wi::RunResult (wi::Thread::*)(wi::Trap::Ptr*);
  friend type reach(ThreadStep);
};
struct ThreadPushCall {
  using type = wi::RunResult (wi::Thread::*)(const wi::DefinedFunc&, wi::Trap::Ptr*);
  friend type reach(ThreadPushCall);
};
struct ThreadPushValues {
  using type = void (wi::Thread::*)(const wi::ValueTypes&, const wi::Values&);
  friend type reach(ThreadPushValues);
};
struct ThreadPopValues {
  using type = void (wi::Thread::*)(const wi::ValueTypes&, wi::Values*);
  friend type reach(ThreadPopValues);
};
struct IstreamData {
  using type = wi::Buffer wi::Istream::*;
  friend type reach(IstreamData);
};

// These lines are the only place where the private names are spelled. A tag without its
// instantiation here would still compile at the call, but fail to link because reach has no body.
template struct Reach<ThreadFrames, &wi::Thread::frames_>;
template struct Reach<ThreadValues, &wi::Thread::values_>;
template struct Reach<ThreadStep, &wi::Thread::StepInternal>;
template struct Reach<ThreadPushCall, &wi::Thread::PushCall>;
template struct Reach<ThreadPushValues, &wi::Thread::PushValues>;
template struct Reach<ThreadPopValues, &wi::Thread::PopValues>;
struct MemoryData {
  using type = wi::Buffer wi::Memory::*;
  friend type reach(MemoryData);
};

template struct Reach<IstreamData, &wi::Istream::data_>;
template struct Reach<MemoryData, &wi::Memory::data_>;

constexpr std::uint64_t pageBytes = 65536;

wasmbox::Outcome failure(wasmbox::Status status, std::string message) {
  wasmbox::Outcome outcome;
  outcome.status = status;
  outcome.message = std::move(message);
  return outcome;
}

// Gives nullopt for a wabt type with no counterpart in wasmbox, such as V128. Callers turn that
// into a refusal or an empty answer instead of converting such a value.
std::optional<wasmbox::ValueType> fromWabt(wabt::Type type) {
  switch (type) {
    case wabt::Type::I32:
      return wasmbox::ValueType::i32;
    case wabt::Type::I64:
      return wasmbox::ValueType::i64;
    case wabt::Type::F32:
      return wasmbox::ValueType::f32;
    case wabt::Type::F64:
      return wasmbox::ValueType::f64;
    case wabt::Type::FuncRef:
      return wasmbox::ValueType::funcref;
    case wabt::Type::ExternRef:
      return wasmbox::ValueType::externref;
    default:
      return std::nullopt;
  }
}

wabt::Type toWabt(wasmbox::ValueType type) {
  switch (type) {
    case wasmbox::ValueType::i32:
      return wabt::Type::I32;
    case wasmbox::ValueType::i64:
      return wabt::Type::I64;
    case wasmbox::ValueType::f32:
      return wabt::Type::F32;
    case wasmbox::ValueType::f64:
      return wabt::Type::F64;
    case wasmbox::ValueType::funcref:
      return wabt::Type::FuncRef;
    case wasmbox::ValueType::externref:
      return wabt::Type::ExternRef;
  }
  // Reached only by a value outside the enumerators, since each enumerator returns above.
  return wabt::Type::Void;
}

// One type that cannot be mapped makes the whole signature nullopt, so a partly translated
// signature is not compared with anything.
std::optional<wasmbox::Signature> signatureOf(const wi::FuncType& type) {
  wasmbox::Signature signature;
  for (auto t : type.params) {
    auto v = fromWabt(t);
    if (!v) return std::nullopt;
    signature.params.push_back(*v);
  }
  for (auto t : type.results) {
    auto v = fromWabt(t);
    if (!v) return std::nullopt;
    signature.results.push_back(*v);
  }
  return signature;
}

wi::ValueTypes typesOf(const std::vector<wasmbox::ValueType>& types) {
  wi::ValueTypes out;
  for (auto t : types) out.push_back(toWabt(t));
  return out;
}

// Host values become wabt values; only null references cross into a module.
wi::Value toWabtValue(const wasmbox::Value& value) {
  switch (value.type) {
    case wasmbox::ValueType::i32:
      // Only the low 32 bits of the host's 64-bit field count for an i32; the upper half is
      // dropped.
      return wi::Value::Make(std::uint32_t(value.bits));
    case wasmbox::ValueType::i64:
      return wi::Value::Make(std::uint64_t(value.bits));
    case wasmbox::ValueType::f32: {
      // The bits are copied, not converted as a number: 0x3f800000 becomes 1.0f, not
      // 1065353216.0f.
      std::uint32_t bits = std::uint32_t(value.bits);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return wi::Value::Make(f);
    }
    case wasmbox::ValueType::f64: {
      double f;
      std::memcpy(&f, &value.bits, sizeof f);
      return wi::Value::Make(f);
    }
    case wasmbox::ValueType::funcref:
    // The bits are ignored here. argumentsFit has already refused a non-null reference, both in
    // call arguments and in a host function's answers.
    case wasmbox::ValueType::externref:
      return wi::Value::Make(wi::Ref::Null);
  }
  return {};
}

wasmbox::Value fromWabtValue(wasmbox::ValueType type, const wi::Value& value) {
  wasmbox::Value out;
  out.type = type;
  switch (type) {
    case wasmbox::ValueType::i32:
      out.bits = value.Get<std::uint32_t>();
      break;
    case wasmbox::ValueType::i64:
      out.bits = value.Get<std::uint64_t>();
      break;
    case wasmbox::ValueType::f32: {
      float f = value.Get<float>();
      // The 32-bit pattern goes through its own variable, so that the upper half of the 64-bit
      // field ends up zero on any byte order.
      std::uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      out.bits = bits;
      break;
    }
    case wasmbox::ValueType::f64: {
      double f = value.Get<double>();
      std::memcpy(&out.bits, &f, sizeof f);
      break;
    }
    case wasmbox::ValueType::funcref:
    case wasmbox::ValueType::externref:
      // A reference leaves as its index in the store, with 0 for null. The host can look at a
      // non-zero index but cannot hand it back, as argumentsFit accepts only 0.
      out.bits = value.Get<wi::Ref>().index;
      break;
  }
  return out;
}

// Compares count and types in order, with no conversion between them: an i64 given for an i32
// parameter is refused. The import callback also uses it on a host function's answers, by passing
// the result types as params.
bool argumentsFit(const wasmbox::Signature& signature, const std::vector<wasmbox::Value>& args) {
  if (args.size() != signature.params.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].type != signature.params[i]) return false;
    bool reference = args[i].type == wasmbox::ValueType::funcref || args[i].type == wasmbox::ValueType::externref;
    if (reference && args[i].bits != 0) return false;
  }
  return true;
}

// Decodes an unsigned LEB128 number of at most five bytes, low seven bits first: 0x80 0x01 gives 0
// + (1 << 7) = 128. Fails at the end of the input, when the fifth byte still asks for another, or
// when the value passes 32 bits. The pointer has moved even when it fails.
bool readLeb(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& out) {
  std::uint64_t value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (p == end) return false;
    std::uint8_t byte = *p++;
    value |= std::uint64_t(byte & 0x7f) << shift;
    if (!(byte & 0x80)) {
      // The fifth byte is shifted by 28 and can reach bit 34, which is why the sum is kept in 64
      // bits: a fifth byte of 0x10 adds 2^32 and is refused here rather than truncated.
      if (value > UINT32_MAX) return false;
      out = std::uint32_t(value);
      return true;
    }
  }
  return false;
}

// What the module description does not keep: the code section's body sizes
// (their total and count) and the data count section's value; false when
// the sections cannot be walked.
bool sectionFacts(const std::uint8_t* bytes, std::size_t size, std::uint64_t& total, std::uint32_t& count,
                  std::optional<std::uint32_t>& dataCount) {
  // The outputs are cleared first, so a module without a code section reports zero bodies and one
  // without a data count section reports nullopt, which differs from a declared count of 0.
  total = 0;
  count = 0;
  dataCount.reset();
  // The magic number and the version take the first eight bytes. They are skipped without a look,
  // as the binary reader has accepted the module before checkModule gets here.
  if (size < 8) return false;
  const std::uint8_t* p = bytes + 8;
  const std::uint8_t* end = bytes + size;
  while (p < end) {
    std::uint8_t id = *p++;
    std::uint32_t length;
    // The length is compared with the bytes left before it is added to p, so next cannot point
    // past the end of the module.
    if (!readLeb(p, end, length) || std::size_t(end - p) < length) return false;
    const std::uint8_t* next = p + length;
    // Section 10 is the code section: a count of bodies, then each body preceded by its size. Only
    // the sizes are read, and the total leaves out the size fields themselves.
    if (id == 10) {
      std::uint32_t bodies;
      if (!readLeb(p, next, bodies)) return false;
      for (std::uint32_t i = 0; i < bodies; ++i) {
        std::uint32_t bodySize;
        if (!readLeb(p, next, bodySize) || std::size_t(next - p) < bodySize) return false;
        total += bodySize;
        ++count;
        p += bodySize;
      }
    } else if (id == 12) {
      std::uint32_t segments;
      if (!readLeb(p, next, segments)) return false;
      dataCount = segments;
    }
    // Going on from the declared end, not from where parsing stopped, skips sections of other
    // kinds and whatever the two branches left unread.
    p = next;
  }
  return true;
}

// feature.def calls the macro once for each wabt feature, so this body expands to a chain of
// comparisons between name and the feature's flag. False means that no flag matched.
bool enableFeature(wabt::Features& features, const std::string& name) {
#define WABT_FEATURE(variable, flag, default_, help) \
  if (name == flag) {                                \
    features.enable_##variable();                    \
    return true;                                     \
  }
#include <wabt/feature.def>
#undef WABT_FEATURE
  return false;
}

// Turns on the named features and no others. The first name that wabt does not know is put into
// unknown, and create refuses the module because of it.
wabt::Features featuresOf(const std::vector<std::string>& names, std::string& unknown) {
  wabt::Features features;
// Everything is switched off first, so that wabt's own defaults do not decide what a module may
// use.
#define WABT_FEATURE(variable, flag, default_, help) features.disable_##variable();
#include <wabt/feature.def>
#undef WABT_FEATURE
  // Twice: wabt drops reference types while bulk memory is still off.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& name : names) {
      // The empty() test keeps the first unknown name, so neither later names nor the second pass
      // replace it.
      if (!enableFeature(features, name) && unknown.empty()) unknown = name;
    }
  }
  return features;
}

// What a module's memories and tables declared themselves, before the caps
// lowered their maxima.
struct DeclaredLimit {
  // While this is false, max holds no declared bound and precheck does not look at it. The unit of
  // max is pages for a memory and elements for a table.
  bool hasMax = false;
  std::uint64_t max = 0;
};

}  // namespace

namespace wasmbox {

// Returns string literals, so the caller neither frees nor copies them. A value outside the
// enumerators gives "unknown".
const char* statusName(Status status) {
  switch (status) {
    case Status::ok:
      return "ok";
    case Status::malformed:
      return "malformed";
    case Status::moduleLimit:
      return "module limit";
    case Status::linkError:
      return "link error";
    case Status::trap:
      return "trap";
    case Status::outOfFuel:
      return "out of fuel";
    case Status::memoryLimit:
      return "memory limit";
    case Status::tableLimit:
      return "table limit";
    case Status::cancelled:
      return "cancelled";
    case Status::timeout:
      return "timeout";
    case Status::badCall:
      return "bad call";
  }
  return "unknown";
}

// Holds all that one instance needs across calls. The host callbacks keep raw pointers to store
// and to elements of hosts, so an Impl must stay at its address once the imports are bound; create
// allocates it on the heap and moves only the unique_ptr.
struct Instance::Impl {
  explicit Impl(const Config& config, const wabt::Features& features)
      : config(config), store(features), fuelLeft(config.fuel) {}
  ~Impl() {
    // Both pointers root objects inside store, so they are let go while the store still exists.
    // The member order below, with store declared before them, serves the same end.
    instance.reset();
    module.reset();
  }

  Outcome checkModule(const wi::ModuleDesc& desc, const std::uint8_t* bytes, std::size_t size) const;
  Outcome run(const wi::DefinedFunc& func, const std::vector<Value>& args);
  Outcome precheck(wi::Thread& thread, const wi::Frame& frame) const;
  std::uint64_t bulkCost(std::uint32_t op, std::uint32_t immediate, const std::vector<wi::Value>& values) const;
  wi::Ref exportRef(std::string_view name, wabt::ExternalKind kind) const;

  Config config;
  wi::Store store;
  // Must not grow or be reordered after linking: each import callback points at its element, and a
  // reallocation would leave those pointers dangling.
  std::vector<HostFunction> hosts;
  wi::Module::Ptr module;
  wi::Instance::Ptr instance;
  // Indexed by the module's memory index. Linking accepts function imports only, so the memories
  // and tables the module defines are numbered from 0 and line up with these vectors.
  std::vector<DeclaredLimit> declaredMemories;
  std::vector<DeclaredLimit> declaredTables;
  // One budget for the start functions and all later calls; no call refills it. run moves both
  // counters by the same amount, so fuelLeft + fuelUsed stays equal to config.fuel.
  std::uint64_t fuelLeft = 0;
  std::uint64_t fuelUsed = 0;
};

// Judges the parsed module before anything is allocated for it in the store. The checks run in a
// fixed order and the first one to fail gives the answer, so a module over several caps reports
// just one.
Outcome Instance::Impl::checkModule(const wi::ModuleDesc& desc, const std::uint8_t* bytes, std::size_t size) const {
  const ModuleCaps& caps = config.caps;
  // The vectors of the description hold the module's own definitions. The loop below adds the
  // imports, so a module cannot get past a cap by importing instead of defining.
  std::uint64_t functions = desc.funcs.size(), globals = desc.globals.size(), tables = desc.tables.size(),
                memories = desc.memories.size();
  for (const auto& import : desc.imports) {
    switch (import.type.type->kind) {
      case wabt::ExternalKind::Func:
        ++functions;
        break;
      case wabt::ExternalKind::Global:
        ++globals;
        break;
      case wabt::ExternalKind::Table:
        ++tables;
        break;
      case wabt::ExternalKind::Memory:
        ++memories;
        break;
      default:
        break;
    }
  }
  auto over = [](const char* what, std::uint64_t count, std::uint64_t cap) {
    return failure(Status::moduleLimit, "the module declares " + std::to_string(count) + " " + what +
                                            ", more than the " + std::to_string(cap) + " allowed");
  };
  if (globals > caps.globals) return over("globals", globals, caps.globals);
  if (functions > caps.functions) return over("functions", functions, caps.functions);
  if (tables > caps.tables) return over("tables", tables, caps.tables);
  if (memories > caps.memories) return over("memories", memories, caps.memories);
  std::uint64_t activeElements = 0, activeData = 0;
  // Only active segments count, those applied during instantiation; the comparison adds 1 or 0.
  // Passive ones are left out of these two caps.
  for (const auto& elem : desc.elems) activeElements += elem.mode == wabt::SegmentKind::Active;
  for (const auto& data : desc.datas) activeData += data.mode == wabt::SegmentKind::Active;
  if (activeElements > caps.elementSegments)
    return over("active element segments", activeElements, caps.elementSegments);
  if (activeData > caps.dataSegments) return over("active data segments", activeData, caps.dataSegments);
  for (const auto& type : desc.func_types) {
    if (type.params.size() > caps.parameters)
      return over("parameters in a function type", type.params.size(), caps.parameters);
    if (type.results.size() > caps.results)
      return over("results in a function type", type.results.size(), caps.results);
  }
  std::uint64_t bodyTotal = 0;
  std::uint32_t bodyCount = 0;
  std::optional<std::uint32_t> dataCount;
  if (!sectionFacts(bytes, size, bodyTotal, bodyCount, dataCount))
    return failure(Status::malformed, "the code section cannot be read");
  // The reader takes a data count with no data section; the interpreter
  // would then initialise memory from a segment that does not exist.
  if (dataCount && *dataCount != desc.datas.size())
    return failure(Status::malformed, "the data count section says " + std::to_string(*dataCount) +
                                          " data segments, the module has " + std::to_string(desc.datas.size()));
  // Refuses large code made of very small functions, and only once the total reaches bodyBytes.
  // With bodyBytes 1000 and 40 bytes per function, 30 bodies totalling 1000 bytes fail (1000 <
  // 1200), while 25 bodies pass (1000 is not below 1000). Multiplying avoids the rounding of an
  // average.
  if (bodyCount && bodyTotal >= caps.bodyBytes && bodyTotal < std::uint64_t(caps.bodyBytesPerFunction) * bodyCount)
    return failure(Status::moduleLimit, "the function bodies total " + std::to_string(bodyTotal) + " bytes over " +
                                            std::to_string(bodyCount) + " functions, less than " +
                                            std::to_string(caps.bodyBytesPerFunction) + " bytes each");
  // A second, separate limit from the configuration, after the one in caps. For tables the status
  // tells them apart: moduleLimit from the caps, tableLimit from here.
  if (memories > config.memories) return over("memories", memories, config.memories);
  if (tables > config.tables)
    return failure(Status::tableLimit, "the module declares " + std::to_string(tables) + " tables, more than the " +
                                           std::to_string(config.tables) + " allowed");
  for (const auto& memory : desc.memories) {
    // The division rounds down, so a limit that is not a whole number of pages loses the rest:
    // 100000 bytes allow one page, and an initial size of 2 is refused.
    if (memory.type.limits.initial > config.memoryBytes / pageBytes)
      return failure(Status::memoryLimit, "the initial memory of " + std::to_string(memory.type.limits.initial) +
                                              " pages is over the limit of " + std::to_string(config.memoryBytes) +
                                              " bytes");
  }
  for (const auto& table : desc.tables) {
    if (table.type.limits.initial > config.tableElements)
      return failure(Status::tableLimit, "the initial table of " + std::to_string(table.type.limits.initial) +
                                             " elements is over the limit of " + std::to_string(config.tableElements));
  }
  return {};
}

// Finds an export by both name and kind, so asking for a function by a memory's name gives Null.
// The description and the instance list exports in the same order, which is why one index serves
// both.
wi::Ref Instance::Impl::exportRef(std::string_view name, wabt::ExternalKind kind) const {
  if (!module || !instance) return wi::Ref::Null;
  const auto& exports = module->desc().exports;
  for (std::size_t i = 0; i < exports.size(); ++i) {
    if (exports[i].type.name == name && exports[i].type.type->kind == kind) return instance->exports()[i];
  }
  return wi::Ref::Null;
}

// Refuses, before it runs, the instruction that would pass a cap.
Outcome Instance::Impl::precheck(wi::Thread& thread, const wi::Frame& frame) const {
  const auto& data = frame.mod->desc().istream.*reach(IstreamData{});
  auto& values = thread.*reach(ThreadValues{});
  // An instruction is read as a 4-byte opcode followed by a 4-byte immediate. With fewer than
  // eight bytes left there is nothing to judge, and the step itself deals with it.
  if (std::size_t(frame.offset) + 8 > data.size()) return {};
  std::uint32_t op, immediate;
  // Copied with memcpy because an offset into the stream need not be aligned for a 32-bit read.
  std::memcpy(&op, data.data() + frame.offset, 4);
  std::memcpy(&immediate, data.data() + frame.offset + 4, 4);
  switch (op) {
    case wabt::Opcode::InterpAlloca:
      // The immediate is the number of slots the function is about to add for its locals. Checking
      // before the step matters, as a single instruction can ask for a very large number at once;
      // the sum is 64-bit so that it cannot wrap.
      if (values.size() + std::uint64_t(immediate) > config.maxValueStackSlots)
        return failure(Status::trap, "value stack exhausted");
      break;
    case wabt::Opcode::MemoryGrow: {
      // The immediate is the memory's index and the wanted growth lies on top of the stack. If
      // either is not there, the decision is left to the interpreter.
      if (immediate >= declaredMemories.size() || values.empty()) break;
      // The pointer type wants a mutable store, while this method is const; the memory is only
      // read through it.
      wi::Memory::Ptr memory{const_cast<wi::Store&>(store), instance->memories()[immediate]};
      std::uint64_t delta =
          memory->type().limits.is_64 ? values.back().Get<std::uint64_t>() : values.back().Get<std::uint32_t>();
      std::uint64_t wanted = memory->PageSize() + delta;
      // An unsigned sum smaller than one of its parts has wrapped. With 1 page and a delta of
      // UINT64_MAX the sum is 0, which would look harmless, so it is raised to the largest value.
      if (wanted < delta) wanted = UINT64_MAX;
      const auto& declared = declaredMemories[immediate];
      if (declared.hasMax && wanted > declared.max) break;  // the module's own maximum answers -1
      // Passing the host's limit ends the run, unlike passing the module's own maximum. With a
      // limit of 10 pages, a memory of 9 growing by 2 stops with memoryLimit; if it had declared a
      // maximum of 10, the same growth would answer -1 and the module would go on.
      if (wanted > config.memoryBytes / pageBytes)
        return failure(Status::memoryLimit, "memory.grow to " + std::to_string(wanted) + " pages refused by limiter");
      break;
    }
    case wabt::Opcode::TableGrow: {
      if (immediate >= declaredTables.size() || values.empty()) break;
      wi::Table::Ptr table{const_cast<wi::Store&>(store), instance->tables()[immediate]};
      // Widened to 64 bits before adding, so two 32-bit numbers cannot wrap. The order of the two
      // tests that follow is the same as for memories: first the declared maximum, then the host's
      // limit.
      std::uint64_t wanted = std::uint64_t(table->size()) + values.back().Get<std::uint32_t>();
      const auto& declared = declaredTables[immediate];
      if (declared.hasMax && wanted > declared.max) break;
      if (wanted > config.tableElements)
        return failure(Status::tableLimit, "table.grow to " + std::to_string(wanted) + " elements refused by limiter");
      break;
    }
    default:
      break;
  }
  return {};
}

// What an instruction whose work grows with its operands costs over its one
// unit: a bulk instruction its count, the operand on top of the stack, in
// bytes or elements, at most what the limits let a memory or a table hold (a
// count past its end traps before touching any); a function's entry the
// locals it zeroes; a growth the pages or elements it adds.
std::uint64_t Instance::Impl::bulkCost(std::uint32_t op, std::uint32_t immediate,
                                       const std::vector<wi::Value>& values) const {
  // At least 1, so that a configured 0 does not divide by zero.
  const std::uint64_t perFuel = std::max<std::uint32_t>(config.bytesPerFuel, 1);
  // Comes before the test for an empty stack because its count is in the immediate, not on the
  // stack: a function may well be entered with no values there.
  if (op == wabt::Opcode::InterpAlloca) return std::uint64_t(immediate) * sizeof(wi::Value) / perFuel;
  if (values.empty()) return 0;
  const std::uint64_t count = values.back().Get<std::uint32_t>();
  switch (op) {
    case wabt::Opcode::MemoryFill:
    case wabt::Opcode::MemoryCopy:
    case wabt::Opcode::MemoryInit:
      // With 64 bytes per unit, filling 6400 bytes gives 100 here, and run adds its own unit to
      // make 101. Fewer than 64 bytes give 0 and cost just that one unit.
      return std::min(count, config.memoryBytes) / perFuel;
    case wabt::Opcode::MemoryGrow:
      // Charged by the page: with 64 bytes per unit a page is 1024 units, so growing by 3 pages
      // gives 3072.
      return std::min(count, config.memoryBytes / pageBytes) * (pageBytes / perFuel);
    case wabt::Opcode::TableFill:
    case wabt::Opcode::TableCopy:
    case wabt::Opcode::TableInit:
    case wabt::Opcode::TableGrow:
      // Elements cost one unit each; bytesPerFuel plays no part for tables.
      return std::min<std::uint64_t>(count, config.tableElements);
    default:
      return 0;
  }
}

// Runs one function to its end on a thread of its own. Each early return drops that thread with
// its frames and values, but what the module wrote to memories, tables and globals stays, and so
// does the fuel spent. The caller must have checked that args fit the function's type.
Outcome Instance::Impl::run(const wi::DefinedFunc& func, const std::vector<Value>& args) {
  wi::Thread thread(store);
  auto& frames = thread.*reach(ThreadFrames{});
  auto& values = thread.*reach(ThreadValues{});
  // wabt traps a call when the frame vector is full, so its capacity is the
  // call depth.
  std::vector<wi::Frame> reserved;
  // A new vector is swapped in because reserve does not shrink: a capacity the thread already had
  // above callDepth would otherwise remain and allow deeper calls.
  reserved.reserve(config.callDepth);
  frames.swap(reserved);
  // Only a starting capacity. The real bound is maxValueStackSlots, tested before an InterpAlloca
  // and after each step.
  values.reserve(std::min(config.valueStackSlots, config.maxValueStackSlots));

  const auto& type = func.type();
  wi::Values params;
  for (const auto& arg : args) params.push_back(toWabtValue(arg));
  (thread.*reach(ThreadPushValues{}))(type.params, params);
  wi::Trap::Ptr trap;
  if ((thread.*reach(ThreadPushCall{}))(func, &trap) == wi::RunResult::Trap)
    return failure(Status::trap, trap ? trap->message() : "call stack exhausted");

  // Checked by fuel spent, not by steps: a slice of bulk instructions is as
  // long in time as one of plain ones.
  const std::uint64_t slice = std::max<std::uint32_t>(config.sliceSize, 1);
  // Starting at the current count makes the first turn check at once, so a call that is already
  // cancelled or late runs no instruction. With a slice of 1000, later checks come at the first
  // instruction boundary where at least 1000 more units were spent.
  std::uint64_t checkAt = fuelUsed;
  const auto step = reach(ThreadStep{});
  for (;;) {
    if (fuelUsed >= checkAt) {
      checkAt = fuelUsed + slice;
      // Asked before the deadline, so a run that is both cancelled and late reports cancelled.
      if (config.cancelled && config.cancelled()) return failure(Status::cancelled, "the run was cancelled");
      // The steady clock is not moved by changes to the system time.
      if (config.deadline && std::chrono::steady_clock::now() >= *config.deadline)
        return failure(Status::timeout, "the run passed its deadline");
    }
    // Fetched anew on each turn, since a step may push or pop frames. The reference must not be
    // used after the step below, when the frame may be gone or moved.
    const wi::Frame& frame = frames.back();
    // Taken from the current frame's module, because a call can lead into code of another stream.
    const auto& code = frame.mod->desc().istream.*reach(IstreamData{});
    std::uint32_t op = 0, immediate = 0;
    if (std::size_t(frame.offset) + 4 <= code.size()) std::memcpy(&op, code.data() + frame.offset, 4);
    // Most instructions cost one unit and pass no cap: only the few that
    // may are looked at further.
    std::uint64_t cost = 1;
    bool checked = false;
    switch (op) {
      case wabt::Opcode::InterpAlloca:
        // Only InterpAlloca needs its immediate for the price; the others take their count from
        // the stack. precheck reads the immediate again for itself.
        if (std::size_t(frame.offset) + 8 <= code.size()) std::memcpy(&immediate, code.data() + frame.offset + 4, 4);
        [[fallthrough]];
      case wabt::Opcode::MemoryGrow:
      case wabt::Opcode::TableGrow:
        // The three instructions that can pass a cap are marked here and then fall through to be
        // priced like the bulk ones.
        checked = true;
        [[fallthrough]];
      case wabt::Opcode::MemoryFill:
      case wabt::Opcode::MemoryCopy:
      case wabt::Opcode::MemoryInit:
      case wabt::Opcode::TableFill:
      case wabt::Opcode::TableCopy:
      case wabt::Opcode::TableInit:
        cost += bulkCost(op, immediate, values);
        break;
      default:
        break;
    }
    // Fuel is compared before the step, so an instruction that cannot be paid in full does not run
    // at all. With 10 units left, a fill costing 101 is refused and the 10 units remain.
    if (fuelLeft < cost)
      return failure(Status::outOfFuel, "out of fuel after " + std::to_string(fuelUsed) + " instructions");
    if (checked) {
      // Comes after the fuel test, so running out of fuel is reported ahead of a limit. A refused
      // instruction is not charged.
      Outcome refused = precheck(thread, frame);
      if (!refused.ok()) return refused;
    }
    wi::RunResult result = (thread.*step)(&trap);
    // Charged before the outcome is looked at, so an instruction that traps is paid for as well.
    fuelLeft -= cost;
    fuelUsed += cost;
    // A call that overflows the call stack may set a trap yet report Ok.
    if (trap) return failure(Status::trap, trap->message());
    if (result == wi::RunResult::Trap) return failure(Status::trap, "trap");
    if (result == wi::RunResult::Exception) return failure(Status::trap, "uncaught exception");
    // Catches the ordinary instructions, which push a few values at a time; the large jumps of
    // InterpAlloca were refused before they ran.
    if (values.size() > config.maxValueStackSlots) return failure(Status::trap, "value stack exhausted");
    if (result == wi::RunResult::Return) {
      // Return from the step means that the thread has nothing more to run; a return from an inner
      // call just continues the loop. Frames still present at this point are treated as a trap.
      if (!frames.empty()) return failure(Status::trap, "returned into a host frame");
      break;
    }
  }
  // Popping more values than there are would read below the stack, so the count is tested first.
  if (values.size() < type.results.size()) return failure(Status::trap, "the call left too few results");
  wi::Values results;
  (thread.*reach(ThreadPopValues{}))(type.results, &results);
  Outcome outcome;
  // The mapping of each result type is dereferenced without a test. It holds because call has
  // translated the whole signature before, and a start function has no results.
  for (std::size_t i = 0; i < results.size(); ++i)
    outcome.results.push_back(fromWabtValue(*fromWabt(type.results[i]), results[i]));
  return outcome;
}

Instance::Instance(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

// Defined here, where Impl is complete, because destroying a unique_ptr needs the full type.
Instance::~Instance() = default;

// Reads, checks, caps, links and instantiates the module, then runs its start functions, in that
// order. On failure it returns null and the reason is in outcome; whatever was built goes away
// with impl. On success outcome is reset to its default.
std::unique_ptr<Instance> Instance::create(const std::uint8_t* bytes, std::size_t size, const Config& config,
                                           std::vector<HostFunction> hostFunctions, Outcome& outcome) {
  outcome = {};
  std::string unknown;
  wabt::Features features = featuresOf(config.features, unknown);
  if (!unknown.empty()) {
    outcome = failure(Status::malformed, "unknown feature \"" + unknown + "\"");
    return nullptr;
  }
  if (config.instances < 1) {
    outcome = failure(Status::moduleLimit, "no instance is allowed");
    return nullptr;
  }
  // A null pointer with size 0 passes here and is given to the reader as an empty module.
  if (!bytes && size) {
    outcome = failure(Status::malformed, "no module bytes");
    return nullptr;
  }
  // The arguments after the features mean: no log stream, no debug names, stop at the first error,
  // and treat an error in a custom section as fatal.
  wabt::ReadBinaryOptions options(features, nullptr, false, true, true);
  wabt::Errors errors;
  wi::ModuleDesc desc;
  // Gives the reader a valid address when bytes is null; with size 0 the byte itself is not read.
  static const std::uint8_t none = 0;
  if (wabt::Failed(wi::ReadBinaryInterp("module", bytes ? bytes : &none, size, options, &errors, &desc))) {
    std::string message = errors.empty() ? "the module cannot be read" : errors.front().message;
    outcome = failure(Status::malformed, message);
    return nullptr;
  }

  auto impl = std::make_unique<Impl>(config, features);
  outcome = impl->checkModule(desc, bytes, size);
  if (!outcome.ok()) return nullptr;

  // The caps become the maxima, as a backstop behind the step loop's checks.
  for (auto& memory : desc.memories) {
    auto& limits = memory.type.limits;
    // Saved before the lines below overwrite it. precheck needs the module's own maximum to tell a
    // growth that answers -1 from one that ends the run.
    impl->declaredMemories.push_back({limits.has_max, limits.max});
    // 65536 pages of 64 KiB are the 4 GiB a 32-bit memory can address; a 64-bit one can have 2^48
    // pages.
    const std::uint64_t pageCap =
        std::min<std::uint64_t>(config.memoryBytes / pageBytes, limits.is_64 ? std::uint64_t(1) << 48 : 65536);
    // With memoryBytes of 10 MiB the cap is 160 pages: a declared maximum of 1000 becomes 160, one
    // of 50 stays, and a missing one becomes 160.
    if (!limits.has_max || limits.max > pageCap) {
      // The maximum is kept from falling below the initial size, which would make the limits
      // contradictory.
      limits.max = std::max<std::uint64_t>(pageCap, limits.initial);
      limits.has_max = true;
    }
  }
  for (auto& table : desc.tables) {
    auto& limits = table.type.limits;
    impl->declaredTables.push_back({limits.has_max, limits.max});
    if (!limits.has_max || limits.max > config.tableElements) {
      limits.max = std::max<std::uint64_t>(config.tableElements, limits.initial);
      limits.has_max = true;
    }
  }
  // Taken out so that Instantiate finds no start function to run. They run further down through
  // run, where fuel, the deadline and the caps apply to them.
  std::vector<wi::StartDesc> starts = std::move(desc.starts);
  desc.starts.clear();

  // Imports: only the host functions, matched by module, name and signature.
  impl->hosts = std::move(hostFunctions);
  wi::RefVec imports;
  // Position i is the function with index i: imported functions come first in wasm's function
  // numbering, and an import of another kind does not get past the checks below.
  std::vector<const HostFunction*> importedFunctions;
  for (const auto& import : desc.imports) {
    const auto& type = import.type;
    const std::string where = "\"" + type.module + "." + type.name + "\"";
    auto* funcType = wabt::dyn_cast<wi::FuncType>(type.type.get());
    std::optional<Signature> wanted = funcType ? signatureOf(*funcType) : std::nullopt;
    const HostFunction* host = nullptr;
    for (const auto& candidate : impl->hosts) {
      // The search goes on after a match, so among host functions with the same module and name
      // the last one wins.
      if (candidate.module == type.module && candidate.name == type.name) host = &candidate;
    }
    if (!host) {
      outcome = failure(Status::linkError, "no host provides the import " + where);
      return nullptr;
    }
    // An import that is not a function, or that uses a type wasmbox lacks, has no wanted signature
    // and is refused here even if the name matches.
    if (!wanted || !(host->signature == *wanted)) {
      outcome = failure(Status::linkError, "the import " + where + " does not match its host function");
      return nullptr;
    }
    const HostFunction* bound = host;
    // The callback is stored inside the store it points to, so the pointer is good for as long as
    // the callback exists.
    wi::Store* store = &impl->store;
    wi::FuncType hostType(typesOf(host->signature.params), typesOf(host->signature.results));
    // Translates the values both ways around one host call. A missing callback, a false answer and
    // results of the wrong count or type all become a trap in the module, which ends the run with
    // Status::trap.
    auto callback = [bound, store](wi::Thread&, const wi::Values& params, wi::Values& results,
                                   wi::Trap::Ptr* outTrap) -> wabt::Result {
      std::vector<Value> args;
      for (std::size_t i = 0; i < params.size(); ++i)
        args.push_back(fromWabtValue(bound->signature.params[i], params[i]));
      std::vector<Value> answers;
      std::string message;
      bool fine = bound->callback && bound->callback(args, answers, message);
      if (fine && !argumentsFit(Signature{bound->signature.results, {}}, answers)) {
        fine = false;
        message = "the host function " + bound->module + "." + bound->name + " answered wrong results";
      }
      if (!fine) {
        *outTrap = wi::Trap::New(*store, message.empty() ? "host function trapped" : message);
        return wabt::Result::Error;
      }
      // The indexes fit because argumentsFit has just compared the number of answers with the
      // signature the function was registered with.
      for (std::size_t i = 0; i < answers.size(); ++i) results[i] = toWabtValue(answers[i]);
      return wabt::Result::Ok;
    };
    imports.push_back(wi::HostFunc::New(impl->store, hostType, callback).ref());
    importedFunctions.push_back(bound);
  }

  // The description is moved away here; code further down must ask the module or the instance
  // instead.
  impl->module = wi::Module::New(impl->store, std::move(desc));
  wi::Trap::Ptr trap;
  // Can fail even for a module that passed all checks, for example when an active segment does not
  // fit its memory or table.
  impl->instance = wi::Instance::Instantiate(impl->store, impl->module.ref(), imports, &trap);
  if (!impl->instance) {
    outcome = failure(Status::trap, trap ? trap->message() : "the module cannot be instantiated");
    return nullptr;
  }
  // A memory capped at a modest size has its bytes reserved up to the cap,
  // so that growing it never moves them: growing page by page would
  // otherwise copy the whole memory at each step. Untouched pages cost no
  // resident memory; a reservation refused only leaves growth slower.
  constexpr std::uint64_t reservedAtMost = 64ull << 20;
  for (const auto& ref : impl->instance->memories()) {
    wi::Memory::Ptr memory{impl->store, ref};
    // The maximum was lowered above, so this is at most the host's limit. A cap of 1024 pages is
    // exactly 64 MiB and is still reserved; one page more is not.
    const std::uint64_t cap = memory->type().limits.max * pageBytes;
    if (cap > reservedAtMost) continue;
    wi::Buffer& bytes = (*memory.get()).*reach(MemoryData{});
    try {
      // Changes the capacity only: the size the module sees and the bounds of its accesses stay as
      // they were.
      bytes.reserve(cap);
    } catch (const std::bad_alloc&) {
    }
  }
  // Runs after the whole instance exists, since a start function may use its memories, tables and
  // globals. It spends from the same fuel as later calls.
  for (const auto& start : starts) {
    wi::Func::Ptr func{impl->store, impl->instance->funcs()[start.func_index]};
    auto* defined = wabt::dyn_cast<wi::DefinedFunc>(func.get());
    if (!defined) {
      // An imported start function is the host's own code: called directly.
      const HostFunction* host = importedFunctions.at(start.func_index);
      std::vector<Value> none;
      std::string message;
      // Gets no arguments, and anything it answers is dropped, as a start function has neither
      // parameters nor results. It spends no fuel.
      if (!host->callback || !host->callback({}, none, message)) {
        outcome = failure(Status::trap, message.empty() ? "host function trapped" : message);
        return nullptr;
      }
      continue;
    }
    outcome = impl->run(*defined, {});
    if (!outcome.ok()) return nullptr;
  }
  outcome = {};
  return std::unique_ptr<Instance>(new Instance(std::move(impl)));
}

// nullopt means either that no function has this name or that its type uses something wasmbox
// cannot express.
std::optional<Signature> Instance::functionSignature(std::string_view name) const {
  wi::Ref ref = d->exportRef(name, wabt::ExternalKind::Func);
  if (ref == wi::Ref::Null) return std::nullopt;
  wi::Func::Ptr func{d->store, ref};
  return signatureOf(func->type());
}

bool Instance::hasFunction(std::string_view name, const Signature& signature) const {
  auto found = functionSignature(name);
  return found && *found == signature;
}

// The name, signature and arguments are all checked before run, so a badCall spends no fuel and
// leaves the instance unchanged. After a trap or a limit the instance can still be called, with
// its memory as the failed run left it.
Outcome Instance::call(std::string_view name, const Signature& signature, const std::vector<Value>& args) {
  wi::Ref ref = d->exportRef(name, wabt::ExternalKind::Func);
  if (ref == wi::Ref::Null) return failure(Status::badCall, "no function \"" + std::string(name) + "\" is exported");
  wi::Func::Ptr func{d->store, ref};
  auto actual = signatureOf(func->type());
  if (!actual || !(*actual == signature))
    return failure(Status::badCall, "the function \"" + std::string(name) + "\" has another signature");
  if (!argumentsFit(signature, args))
    return failure(Status::badCall, "the arguments do not fit the function \"" + std::string(name) + "\"");
  auto* defined = wabt::dyn_cast<wi::DefinedFunc>(func.get());
  // A module can export a function it imported. Such a function has no wasm body for run to step
  // through, so it is refused.
  if (!defined) return failure(Status::badCall, "the function \"" + std::string(name) + "\" is a host function");
  return d->run(*defined, args);
}

// Returns a copy of the current value; later calls may change the global without changing the
// copy.
std::optional<Value> Instance::global(std::string_view name) const {
  wi::Ref ref = d->exportRef(name, wabt::ExternalKind::Global);
  if (ref == wi::Ref::Null) return std::nullopt;
  wi::Global::Ptr global{d->store, ref};
  auto type = fromWabt(global->type().type);
  if (!type) return std::nullopt;
  return fromWabtValue(*type, global->Get());
}

// Writes all of the bytes or none. It does not grow the memory.
bool Instance::writeMemory(std::string_view name, std::uint64_t address, const std::uint8_t* bytes, std::size_t size) {
  wi::Ref ref = d->exportRef(name, wabt::ExternalKind::Memory);
  if (ref == wi::Ref::Null || (!bytes && size)) return false;
  wi::Memory::Ptr memory{d->store, ref};
  const std::uint64_t length = memory->ByteSize();
  // Subtracting after the first test avoids an address + size that could wrap. With 65536 bytes,
  // address 65530 leaves 6, so a size of 10 is refused; size 0 at address 65536 is accepted.
  if (address > length || size > length - address) return false;
  // Skipped for size 0, where bytes may be null and memcpy must not be given a null pointer.
  if (size) std::memcpy(memory->UnsafeData() + address, bytes, size);
  return true;
}

std::optional<std::vector<std::uint8_t>> Instance::readMemory(std::string_view name, std::uint64_t address,
                                                              std::uint64_t size) const {
  wi::Ref ref = d->exportRef(name, wabt::ExternalKind::Memory);
  if (ref == wi::Ref::Null) return std::nullopt;
  wi::Memory::Ptr memory{d->store, ref};
  const std::uint64_t length = memory->ByteSize();
  // The same rule as in writeMemory, tested before the vector is made, so a huge size cannot cause
  // a huge allocation.
  if (address > length || size > length - address) return std::nullopt;
  const std::uint8_t* data = memory->UnsafeData();
  // The result is a copy, so it stays valid when a later call grows or changes the memory.
  return std::vector<std::uint8_t>(data + address, data + address + size);
}

// Copies the entire memory, which can be as large as the configured limit.
std::optional<std::vector<std::uint8_t>> Instance::readMemory(std::string_view name) const {
  auto size = memorySize(name);
  if (!size) return std::nullopt;
  return readMemory(name, 0, *size);
}

// In bytes, at the time of the call: a module that grows its memory changes the answer. An empty
// memory gives 0, a missing export nullopt.
std::optional<std::uint64_t> Instance::memorySize(std::string_view name) const {
  wi::Ref ref = d->exportRef(name, wabt::ExternalKind::Memory);
  if (ref == wi::Ref::Null) return std::nullopt;
  wi::Memory::Ptr memory{d->store, ref};
  return memory->ByteSize();
}

// Also meaningful after a failed call: it is what remains for the next one. Once it is 0, each
// further call ends with outOfFuel at its first instruction.
std::uint64_t Instance::fuelLeft() const { return d->fuelLeft; }

std::uint64_t Instance::fuelUsed() const { return d->fuelUsed; }

}  // namespace wasmbox
