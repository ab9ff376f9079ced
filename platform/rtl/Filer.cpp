/*
 * Streams component trees to a tagged binary form and back, and converts that form to and from
 * editable text. A component is written as a header (optional flags, class name, name), a list of
 * properties ended by a zero byte and a list of child components ended the same way; the reader,
 * the writer and both text converters walk that one layout. On reading, references between
 * components are collected while the tree is built and set after it is complete, just before
 * Loaded is called. The writer and the text parser share the Append helpers, so the byte encoding
 * is kept in one place. Nesting is bounded throughout by DepthGuard, which raises the error class
 * its user chooses.
 */
#include "rtl/Filer.h"

#include "rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

QM_DEFINE_CLASS(EParserError)
QM_DEFINE_CLASS(TFiler)
QM_DEFINE_CLASS(TReader)
QM_DEFINE_CLASS(TWriter)

namespace {

// Message texts of the component stream.
namespace Msg {
constexpr const char* InvalidValue = "Invalid property value";
constexpr const char* ReadOnly = "Property is read only";
constexpr const char* NestingTooDeep = "Components or values nested too deeply";
constexpr const char* ErrorReading = "Error reading %s: %s";
constexpr const char* AncestorNotFound = "Ancestor for '%s' not found";
constexpr const char* CannotCreate = "Cannot create an instance of class %s";
constexpr const char* MethodNotFound = "Method %s not found";
constexpr const char* ComponentNotFound = "Component %s not found";
constexpr const char* ComponentNotOfClass = "Component %s is not a %s";
constexpr const char* StringTooLong = "Name too long: %s";
constexpr const char* NotAnIdentifier = "Invalid name in component stream: '%s'";
constexpr const char* InvalidFloat = "Invalid floating point value";
}  // namespace Msg

// Put writes these four bytes in front of a root component and ReadSignature compares exactly
// four, so the length is part of the format.
constexpr const char* kSignature = "TPF0";
constexpr const char* kLineBreak = "\r\n";

// Replaces the %s placeholders of `fmt` in order.
String Subst(const char* fmt, std::initializer_list<String> args) {
  String out;
  auto arg = args.begin();
  for (const char* p = fmt; *p; ++p) {
    // A placeholder with no argument left is copied as it stands. Argument text is not scanned
    // again, so a name that itself contains %s cannot shift the later arguments.
    if (p[0] == '%' && p[1] == 's' && arg != args.end()) {
      out += *arg++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Plain ASCII ranges, independent of the locale: accented letters and bytes of 0x80 and above are
// not identifier characters.
bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}

bool IsIdent(const String& s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  return std::all_of(s.begin(), s.end(), IsIdentChar);
}
// Identifiers joined by dots ("Font.Name", "Form2.Button1").
bool IsDottedIdent(const String& s) {
  // An empty part fails IsIdent, so "Font.", ".Name" and "A..B" are refused. For "Font." the
  // second round starts at the end of the string, where substr yields an empty string.
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = s.find('.', start);
    if (!IsIdent(s.substr(start, dot == String::npos ? String::npos : dot - start))) return false;
    if (dot == String::npos) return true;
    start = dot + 1;
  }
}

// Counts nesting on construction and refuses to go deeper than MaxNesting.
template <class E>
class DepthGuard {
 public:
  explicit DepthGuard(int& depth, const String& message = Msg::NestingTooDeep) : FDepth(depth) {
    // Thrown before the increment: the destructor does not run for an object whose constructor
    // threw, so counting first would leave the depth one too high for good.
    if (FDepth >= TFiler::MaxNesting) throw E(message);
    ++FDepth;
  }
  ~DepthGuard() { --FDepth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  // Refers to the counter of the reader, writer or converter, which must outlive the guard.
  int& FDepth;
};

// Runs `f`, turning a failure of another kind (a setter's EComponentError, EPropertyError,
// EConvertError...) into EReadError with the same message.
template <class F>
void AsReadError(F&& f) {
  // The EReadError handler comes first so that such an error passes through untouched. Exceptions
  // that do not derive from Exception are not converted either.
  try {
    f();
  } catch (const EReadError&) {
    throw;
  } catch (const Exception& e) {
    throw EReadError(e.Message());
  }
}

// ---------------------------------------------------------------------------------------------
// Encoding of values: the one place that knows the bytes, used by the writer and by the text
// form's converter.
void AppendLE(std::string& out, std::uint64_t v, int bytes) {
  // Lowest byte first, keeping the low `bytes` bytes. Negative numbers come in as two's
  // complement, so -2 in two bytes is FE FF.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint64_t DecodeLE(const Byte* p, int bytes) {
  std::uint64_t v = 0;
  // Starts from the highest byte. The result is zero-extended, so callers reading signed values
  // must cast to the stored width first: FE FF gives 65534, and as int16 it is -2.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void AppendInteger(std::string& out, Int64 v) {
  // Takes the shortest encoding that holds the value: 127 is an vaInt8, 128 needs vaInt16 (bytes
  // 80 00) and 40000 needs vaInt32. The type byte therefore depends on the value and not on the
  // declared type of the property.
  if (v >= -128 && v <= 127) {
    out += static_cast<char>(vaInt8);
    AppendLE(out, static_cast<std::uint64_t>(v), 1);
  } else if (v >= -32768 && v <= 32767) {
    out += static_cast<char>(vaInt16);
    AppendLE(out, static_cast<std::uint64_t>(v), 2);
  } else if (v >= std::numeric_limits<std::int32_t>::min() &&
             v <= std::numeric_limits<std::int32_t>::max()) {
    out += static_cast<char>(vaInt32);
    AppendLE(out, static_cast<std::uint64_t>(v), 4);
  } else {
    out += static_cast<char>(vaInt64);
    AppendLE(out, static_cast<std::uint64_t>(v), 8);
  }
}

// The 80-bit extended format: 64-bit mantissa with an explicit integer bit, 15-bit exponent
// biased by 16383, sign bit. Every double converts exactly.
void AppendExtended(std::string& out, double d) {
  // Zero takes none of the branches below and keeps mantissa and exponent at 0.
  std::uint64_t mant = 0;
  unsigned exp = 0;
  if (std::isnan(d)) {
    exp = 0x7FFF;
    mant = 0xC000000000000000ull;
  } else if (std::isinf(d)) {
    exp = 0x7FFF;
    mant = 0x8000000000000000ull;
  } else if (d != 0) {
    int e = 0;
    double m = std::frexp(std::fabs(d), &e);  // m in [0.5, 1)
    // Scaling [0.5, 1) by 2^64 puts the top bit at position 63, the explicit integer bit. For 1.0,
    // frexp gives 0.5 and e = 1, so the mantissa is 2^63 and the exponent 1 + 16382 = 16383, the
    // bias itself.
    mant = static_cast<std::uint64_t>(std::ldexp(m, 64));
    exp = static_cast<unsigned>(e + 16382);
  }
  // signbit and not d < 0, so that negative zero keeps its sign.
  if (std::signbit(d)) exp |= 0x8000;
  out += static_cast<char>(vaExtended);
  AppendLE(out, mant, 8);
  AppendLE(out, exp, 2);
}

double DecodeExtended(const Byte* p) {
  std::uint64_t mant = DecodeLE(p, 8);
  unsigned se = static_cast<unsigned>(DecodeLE(p + 8, 2));
  int exp = static_cast<int>(se & 0x7FFF);
  double r;
  // With the highest exponent, the shift drops the integer bit: nothing left over means infinity,
  // anything else NaN. Otherwise the mantissa is scaled as an integer: 2^63 with exponent 16383
  // gives 2^63 * 2^-63 = 1. Exponent 0 counts as 1, as the format defines for its smallest
  // numbers. The cast rounds a mantissa of more than 53 significant bits to a double.
  if (exp == 0x7FFF)
    r = (mant << 1) != 0 ? std::numeric_limits<double>::quiet_NaN()
                         : std::numeric_limits<double>::infinity();
  else if (mant == 0)
    r = 0;
  else
    r = std::ldexp(static_cast<double>(mant), std::max(exp, 1) - 16383 - 63);
  return (se & 0x8000) ? -r : r;
}

void AppendSingle(std::string& out, float f) {
  std::uint32_t bits;
  // Going through an integer of the same size lets AppendLE fix the byte order whatever the host's
  // own order is.
  std::memcpy(&bits, &f, 4);
  out += static_cast<char>(vaSingle);
  AppendLE(out, bits, 4);
}

void AppendDouble(std::string& out, TValueType type, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  out += static_cast<char>(type);
  AppendLE(out, bits, 8);
}

// Units are ten-thousandths: 1.5 is stored as 15000. Taking the integer keeps values exact when
// they come from the text form.
void AppendCurrencyUnits(std::string& out, Int64 units) {
  out += static_cast<char>(vaCurrency);
  AppendLE(out, static_cast<std::uint64_t>(units), 8);
}

// A short string: one length byte and the bytes. The caller checks the length.
void AppendShort(std::string& out, const String& s) {
  out += static_cast<char>(s.size());
  out += s;
}

void AppendString(std::string& out, const String& s) {
  // 255 is the most that the single length byte can tell. Longer strings get a four-byte length,
  // which ReadLength reads back as a signed 32-bit number; hence the upper limit below.
  if (s.size() <= 255) {
    out += static_cast<char>(vaString);
    AppendShort(out, s);
  } else {
    if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw EWriteError(RtlConsts::SWriteError);
    out += static_cast<char>(vaLString);
    AppendLE(out, s.size(), 4);
    out += s;
  }
}

void AppendBinary(std::string& out, const void* data, std::size_t count) {
  if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw EWriteError(RtlConsts::SWriteError);
  out += static_cast<char>(vaBinary);
  AppendLE(out, count, 4);
  out.append(static_cast<const char*>(data), count);
}

// Encodes one code point in one to four bytes. U+20AC, for example, falls in the three-byte range
// and gives E2 82 AC.
void AppendUtf8(String& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 little-endian units to UTF-8; an unpaired surrogate becomes U+FFFD.
String Utf16ToUtf8(const std::vector<Byte>& bytes) {
  String out;
  std::size_t n = bytes.size() / 2;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t u = static_cast<std::uint32_t>(DecodeLE(&bytes[2 * i], 2));
    // A high surrogate in the last unit has no partner to look at, so i + 1 < n is tested before
    // the next unit is decoded.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
      std::uint32_t v = static_cast<std::uint32_t>(DecodeLE(&bytes[2 * i + 2], 2));
      if (v >= 0xDC00 && v <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i consumes the
        // second unit; when it is no low surrogate it is left for the next round and converted on
        // its own.
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  return out;
}

float ToSingle(double d) {
  constexpr double maxSingle = std::numeric_limits<float>::max();
  // Converting a double outside the range of float is undefined in C++, so such values become
  // infinity explicitly. NaN fails both comparisons and passes through the cast.
  if (d > maxSingle) return std::numeric_limits<float>::infinity();
  if (d < -maxSingle) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

String Who(const TPersistent* instance) {
  // The label used in error messages: a component's name if it has one, otherwise the class name,
  // which also serves for collection items and other persistents.
  if (instance->InheritsFrom(TComponent::StaticClass())) {
    const String& name = static_cast<const TComponent*>(instance)->GetName();
    if (!name.empty()) return name;
  }
  return instance->ClassName();
}

bool IsComponentClass(TClass cls) {
  return cls && cls->InheritsFrom(TComponent::StaticClass());
}

const TPublishedMethod* FindPublishedMethod(TClass cls, const String& name) {
  // Searches from the class itself towards its ancestors, so a method published again in a
  // descendant hides the inherited one.
  for (TClass c = cls; c; c = c->Parent)
    for (const TPublishedMethod& m : c->OwnMethods())
      if (SysUtils::SameText(m.Name, name)) return &m;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
TFiler::TFiler(TStream* stream, int bufSize) : FStream(stream), FBufSize(bufSize) {}

// ---------------------------------------------------------------------------------------------
// Reader: the buffer and the value level.
struct TReader::PropContext {
  String Where;  // "<who>.<property path>"
};

// A component reference read from the stream but not yet set. Instance is a plain pointer, so an
// entry has to leave FFixups before its instance is destroyed.
struct TReader::Fixup {
  TPersistent* Instance;
  PPropInfo Prop;
  String Name;                          // the reference as the stream names it
  String Where;                         // for messages
  std::vector<TCollectionItem*> Items;  // the collection items the instance lies in
};

TReader::TReader(TStream* stream, int bufSize)
    : TFiler(stream, bufSize), FBuffer(static_cast<std::size_t>(std::max(bufSize, 16))) {
  // FStreamPos is the stream's own position, which lies behind the bytes already buffered, not the
  // reader's logical position. The size is taken once here, so bytes appended to the stream later
  // are not seen.
  FStreamPos = stream->GetPosition();
  FStreamSize = stream->GetSize();
}

TReader::~TReader() {
  // Putting a seekable stream back cannot fail; a stream that refuses stays where the
  // reader stopped, which is all a destructor can do.
  try {
    FlushBuffer();
  } catch (...) {
  }
}

void TReader::FlushBuffer() {
  // Gives unread bytes back to the stream. With 4096 bytes buffered from position 0 and 100
  // consumed, FStreamPos goes from 4096 to 4096 - 3996 = 100. If the buffer is used up the stream
  // already stands in the right place and no Seek is made.
  if (FBufPos != FBufEnd) {
    FStreamPos -= static_cast<Int64>(FBufEnd - FBufPos);
    FStream->Seek(FStreamPos, soBeginning);
  }
  FBufPos = FBufEnd = 0;
}

Int64 TReader::BytesLeft() const noexcept {
  // Buffered bytes plus those still in the stream. Length checks rest on this sum; the clamp keeps
  // it from going negative when the stream stood beyond its end.
  Int64 inStream = FStreamSize > FStreamPos ? FStreamSize - FStreamPos : 0;
  return static_cast<Int64>(FBufEnd - FBufPos) + inStream;
}

void TReader::Fill() {
  // Call this with the buffer used up, since it overwrites the contents from the start. A short
  // read is accepted as long as it yields something; BytesLeft and the next Fill take care of the
  // rest.
  Int64 want = std::min<Int64>(static_cast<Int64>(FBuffer.size()), FStreamSize - FStreamPos);
  if (want <= 0) throw EReadError(RtlConsts::SReadError);
  Longint got = FStream->Read(FBuffer.data(), static_cast<Longint>(want));
  if (got <= 0) throw EReadError(RtlConsts::SReadError);
  FBufPos = 0;
  FBufEnd = static_cast<std::size_t>(got);
  FStreamPos += got;
}

void TReader::Read(void* buffer, Int64 count) {
  // The whole request is checked before the first byte is copied, so a truncated stream fails here
  // without touching the reader's position.
  if (count < 0 || count > BytesLeft()) throw EReadError(RtlConsts::SReadError);
  auto* out = static_cast<Byte*>(buffer);
  while (count > 0) {
    if (FBufPos == FBufEnd) {
      // Reached with an empty buffer only, otherwise bytes would be taken out of order. FStreamPos
      // is moved along by hand because Fill is bypassed.
      if (count >= static_cast<Int64>(FBuffer.size())) {
        // A large value goes straight from the stream into place.
        Longint want =
            static_cast<Longint>(std::min<Int64>(count, std::numeric_limits<Longint>::max()));
        Longint got = FStream->Read(out, want);
        if (got <= 0) throw EReadError(RtlConsts::SReadError);
        FStreamPos += got;
        out += got;
        count -= got;
        continue;
      }
      Fill();
    }
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), FBufEnd - FBufPos);
    std::memcpy(out, FBuffer.data() + FBufPos, n);
    FBufPos += n;
    out += n;
    count -= static_cast<Int64>(n);
  }
}

void TReader::Skip(Int64 count) {
  if (count < 0 || count > BytesLeft()) throw EReadError(RtlConsts::SReadError);
  // Skipping reads the bytes and drops them, which keeps the buffer and FStreamPos consistent
  // without a seek.
  Byte scratch[256];
  while (count > 0) {
    Int64 n = std::min<Int64>(count, sizeof scratch);
    Read(scratch, n);
    count -= n;
  }
}

Byte TReader::ReadByte() {
  if (FBufPos == FBufEnd) Fill();
  return FBuffer[FBufPos++];
}

Byte TReader::PeekByte() {
  if (FBufPos == FBufEnd) Fill();
  return FBuffer[FBufPos];
}

Int64 TReader::ReadLength() {
  Byte b[4];
  Read(b, 4);
  // The length is checked against what is left before callers allocate memory for it, so a damaged
  // length cannot ask for gigabytes that are not there.
  auto n = static_cast<std::int32_t>(DecodeLE(b, 4));
  if (n < 0 || n > BytesLeft()) throw EReadError(RtlConsts::SReadError);
  return n;
}

void TReader::PropError(const String& reason) const {
  // FContext points to the property being read or, in ResolveFixups, to the one whose reference is
  // being set. Outside of both the reason is reported without a place.
  if (FContext) throw EReadError(Subst(Msg::ErrorReading, {FContext->Where, reason}));
  throw EReadError(reason);
}

void TReader::ValueError() const {
  PropError(Msg::InvalidValue);
}

void TReader::ReadSignature() {
  char sig[4];
  // Checked first so that a stream too short for a signature is reported as an invalid image and
  // not as a read error.
  if (BytesLeft() < 4) throw EReadError(RtlConsts::SInvalidImage);
  Read(sig, 4);
  if (std::memcmp(sig, kSignature, 4) != 0) throw EReadError(RtlConsts::SInvalidImage);
}

TValueType TReader::ReadValue() {
  Byte b = ReadByte();
  // The range is checked before the cast, so that the switches over TValueType do not see a byte
  // above vaInt64. The failure is reported as a damaged stream rather than as a wrong property
  // value.
  if (b > vaInt64) throw EReadError(RtlConsts::SInvalidImage);
  return static_cast<TValueType>(b);
}

TValueType TReader::NextValue() {
  Byte b = PeekByte();
  if (b > vaInt64) throw EReadError(RtlConsts::SInvalidImage);
  return static_cast<TValueType>(b);
}

// The byte is not checked as a type byte: between properties and between components it is
// the length byte of a name.
bool TReader::EndOfList() {
  return PeekByte() == vaNull;
}

void TReader::CheckValue(TValueType value) {
  if (ReadValue() != value) ValueError();
}

void TReader::ReadListBegin() {
  CheckValue(vaList);
}
void TReader::ReadListEnd() {
  CheckValue(vaNull);
}

Int64 TReader::ReadInt64() {
  Byte b[8];
  switch (ReadValue()) {
    case vaInt8:
      Read(b, 1);
      // The casts to the stored width restore the sign: the byte FF is -1, not 255.
      return static_cast<std::int8_t>(b[0]);
    case vaInt16:
      Read(b, 2);
      return static_cast<std::int16_t>(DecodeLE(b, 2));
    case vaInt32:
      Read(b, 4);
      return static_cast<std::int32_t>(DecodeLE(b, 4));
    case vaInt64:
      Read(b, 8);
      return static_cast<Int64>(DecodeLE(b, 8));
    default:
      ValueError();
  }
}

int TReader::ReadInteger() {
  // Judged by the type byte, before anything is consumed: the remaining integer encodings fit an
  // int, so the cast below loses nothing. A vaInt64 is refused even if its value is small.
  if (NextValue() == vaInt64) ValueError();
  return static_cast<int>(ReadInt64());
}

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case vaFalse:
      return false;
    case vaTrue:
      return true;
    default:
      ValueError();
  }
}

char TReader::ReadChar() {
  // A character is stored as a string of exactly one byte. A wide string whose character needs
  // several bytes in UTF-8 is therefore refused.
  String s = ReadString();
  if (s.size() != 1) ValueError();
  return s[0];
}

double TReader::ReadFloat() {
  Byte b[10];
  // Looks at the type byte without taking it, because ReadSingle, ReadDate and ReadCurrency
  // consume their own. They in turn hand foreign types to ReadFloat; since each does so only when
  // the type is not its own, the calls cannot go round in circles.
  switch (NextValue()) {
    case vaExtended:
      ReadValue();
      Read(b, 10);
      return DecodeExtended(b);
    case vaSingle:
      return ReadSingle();
    case vaDate:
      return ReadDate();
    case vaCurrency:
      return ReadCurrency();
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
      return static_cast<double>(ReadInt64());
    default:
      ReadValue();
      ValueError();
  }
}

float TReader::ReadSingle() {
  if (NextValue() != vaSingle) return ToSingle(ReadFloat());
  ReadValue();
  Byte b[4];
  Read(b, 4);
  auto bits = static_cast<std::uint32_t>(DecodeLE(b, 4));
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

Int64 TReader::ReadCurrencyUnits() {
  // Returns the raw ten-thousandths. The text converter uses this instead of ReadCurrency to avoid
  // a detour through a double.
  CheckValue(vaCurrency);
  Byte b[8];
  Read(b, 8);
  return static_cast<Int64>(DecodeLE(b, 8));
}

double TReader::ReadCurrency() {
  if (NextValue() != vaCurrency) return ReadFloat();
  return static_cast<double>(ReadCurrencyUnits()) / 10000.0;
}

TDateTime TReader::ReadDate() {
  if (NextValue() != vaDate) return ReadFloat();
  ReadValue();
  Byte b[8];
  Read(b, 8);
  std::uint64_t bits = DecodeLE(b, 8);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

String TReader::ReadStr() {
  Byte n = ReadByte();
  // The length byte may be 0, giving an empty string. Sets rely on that: an empty name ends their
  // list of elements.
  String s(n, '\0');
  Read(s.data(), n);
  return s;
}

String TReader::ReadString() {
  switch (ReadValue()) {
    case vaString:
      return ReadStr();
    case vaLString: {
      Int64 n = ReadLength();
      String s(static_cast<std::size_t>(n), '\0');
      Read(s.data(), n);
      return s;
    }
    case vaWString: {
      Byte b[4];
      Read(b, 4);
      auto units = static_cast<std::int32_t>(DecodeLE(b, 4));
      // The count is in 16-bit units, so ReadLength does not fit here. Doubling is done in 64 bits
      // to avoid overflow and the check comes before the allocation.
      if (units < 0 || 2 * static_cast<Int64>(units) > BytesLeft())
        throw EReadError(RtlConsts::SReadError);
      std::vector<Byte> bytes(2 * static_cast<std::size_t>(units));
      Read(bytes.data(), static_cast<Int64>(bytes.size()));
      return Utf16ToUtf8(bytes);
    }
    default:
      ValueError();
  }
}

String TReader::ReadIdent() {
  // The constants with a type byte of their own come back as words, so callers can treat them as
  // names: a boolean property is read as the enumeration value "True" or "False".
  switch (ReadValue()) {
    case vaIdent:
      return ReadStr();
    case vaFalse:
      return "False";
    case vaTrue:
      return "True";
    case vaNil:
      return "nil";
    case vaNull:
      return "Null";
    default:
      ValueError();
  }
}

std::vector<Byte> TReader::ReadBinary() {
  CheckValue(vaBinary);
  Int64 n = ReadLength();
  std::vector<Byte> bytes(static_cast<std::size_t>(n));
  Read(bytes.data(), n);
  return bytes;
}

void TReader::ReadPrefix(TFilerFlags& flags, int& childPos) {
  flags = TFilerFlags();
  childPos = 0;
  // A class name follows here, whose length byte is below 0xF0 for ordinary names: "TButton"
  // starts with 07 and is left untouched. A byte of F0 or more holds the flags in its low three
  // bits, and the child position follows when ffChildPos is among them.
  if ((PeekByte() & 0xF0) == 0xF0) {
    flags = TFilerFlags::FromBits(ReadByte() & 0x07);
    if (flags.Contains(ffChildPos)) childPos = ReadInteger();
  }
}

void TReader::SkipValue() {
  // Lists and collections recurse into this method, so the depth is counted to keep a hostile or
  // damaged nesting from exhausting the stack.
  DepthGuard<EReadError> guard(FDepth);
  switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
      break;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    case vaInt8:
      Skip(1);
      break;
    case vaInt16:
      Skip(2);
      break;
    case vaInt32:
    case vaSingle:
      Skip(4);
      break;
    case vaInt64:
    case vaCurrency:
    case vaDate:
      Skip(8);
      break;
    case vaExtended:
      Skip(10);
      break;
    case vaString:
    case vaIdent:
      Skip(ReadByte());
      break;
    case vaLString:
    case vaBinary:
      Skip(ReadLength());
      break;
    case vaWString: {
      Byte b[4];
      Read(b, 4);
      auto units = static_cast<std::int32_t>(DecodeLE(b, 4));
      // Only the sign is checked here, as Skip compares the doubled count with the bytes left.
      if (units < 0) throw EReadError(RtlConsts::SReadError);
      Skip(2 * static_cast<Int64>(units));
      break;
    }
    case vaSet:
      // Each round consumes one element name; the empty one that ends the set is consumed as well.
      while (!ReadStr().empty()) {
      }
      break;
    case vaCollection:
      while (!EndOfList()) {
        // An item may start with its order number, in one of the three short integer forms. What
        // follows is a list of name and value pairs, the same layout ReadCollection reads.
        TValueType v = NextValue();
        if (v == vaInt8 || v == vaInt16 || v == vaInt32) ReadInteger();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Reader: components.
TComponent* TReader::ReadRootComponent(TComponent* root) {
  return ReadRoot(root, true);
}

TComponent* TReader::ReadComponent(TComponent* component) {
  // While a root is being read, a nested call reads a child that belongs to it. Otherwise the
  // component becomes the root itself and no signature is expected.
  return FRoot ? ReadChild(component) : ReadRoot(component, false);
}

TComponent* TReader::MakeComponent(const String& className, TComponent* owner) {
  TClass cls = Classes::GetClass(className);
  // This check is what makes the static_cast at the end valid. It also covers a class name that is
  // not registered, provided the lookup yields null.
  if (!IsComponentClass(cls)) throw EClassNotFound(Subst(RtlConsts::SClassNotFound, {className}));
  TObject* made = nullptr;
  // Constructors may fail with errors of many kinds; they reach the caller as read errors.
  AsReadError([&] { made = cls->NewInstance(owner); });
  if (!made) throw EReadError(Subst(Msg::CannotCreate, {className}));
  return static_cast<TComponent*>(made);
}

// Takes the components recorded from position `from` on, so a failed child can undo its own part
// of FLoaded and leave the components before it in their loading state.
void TReader::ClearLoading(std::size_t from) {
  for (std::size_t i = from; i < FLoaded.size(); ++i) {
    FLoaded[i]->SetComponentStateFlag(csLoading, false);
    FLoaded[i]->SetComponentStateFlag(csReading, false);
  }
}

TComponent* TReader::ReadRoot(TComponent* root, bool signature) {
  if (signature) ReadSignature();
  TFilerFlags flags;
  int childPos = 0;
  ReadPrefix(flags, childPos);
  String className = ReadStr();
  String name = ReadStr();
  bool created = root == nullptr;
  // Created before the try block: if this fails there is nothing to undo yet. A root passed in by
  // the caller is used whatever class name the stream gives.
  if (created) root = MakeComponent(className, nullptr);

  TComponent* oldOwner = FOwner;
  TComponent* oldParent = FParent;
  // Drops the state of one read and puts owner and parent back. It runs before the read, after it
  // and on failure, so pointers collected for one root are not seen by the next.
  auto reset = [&] {
    FLoaded.clear();
    FFixups.clear();
    FItemChain.clear();
    FRoot = nullptr;
    FOwner = oldOwner;
    FParent = oldParent;
  };
  reset();
  try {
    // Set before ReadState, because nested ReadComponent calls, method lookup and references all
    // depend on FRoot.
    FRoot = root;
    FLoaded.push_back(root);
    root->SetComponentStateFlag(csLoading, true);
    root->SetComponentStateFlag(csReading, true);
    if (created) {
      AsReadError([&] { root->SetName(name); });
    } else if (!name.empty() && !SysUtils::SameText(root->GetName(), name)) {
      // Another component of the instance's owner may carry the name already (a second
      // instance of one form): the class library then numbers the new one.
      String unique = name;
      // If others hold Form1 and Form1_1, the candidates are Form1, Form1_1 and Form1_2, and the
      // last one is taken. Finding the root itself under a candidate also ends the search. Without
      // an owner the name is used as it is.
      if (TComponent* owner = root->GetOwner())
        for (int n = 1;; ++n) {
          TComponent* other = owner->FindComponent(unique);
          if (!other || other == root) break;
          unique = name + "_" + std::to_string(n);
        }
      AsReadError([&] { root->SetName(unique); });
    }
    root->ReadState(this);
    root->SetComponentStateFlag(csReading, false);
    // The order matters: references are set while csLoading is still on, so setters can tell that
    // loading is in progress, and Loaded runs when they are in place.
    ResolveFixups();
    // The root was recorded first and is notified first, then its components in the order in which
    // they were read. Each one loses csLoading only after its own Loaded has returned.
    for (TComponent* c : FLoaded) {
      c->Loaded();
      c->SetComponentStateFlag(csLoading, false);
    }
  } catch (...) {
    // The flags are cleared and the lists emptied while the components still exist; deleting the
    // root comes last. A root supplied by the caller is not deleted and keeps what was read so
    // far.
    ClearLoading(0);
    reset();
    if (created) delete root;
    throw;
  }
  reset();
  return root;
}

TComponent* TReader::ReadChild(TComponent* component) {
  DepthGuard<EReadError> guard(FDepth);
  TFilerFlags flags;
  int childPos = 0;
  ReadPrefix(flags, childPos);
  String className = ReadStr();
  String name = ReadStr();
  TComponent* owner = FOwner ? FOwner : FRoot;
  TComponent* c = component;
  // An inherited child must exist already, made by the ancestor's part of the form, and is looked
  // up by name. The stream's class name is not used for it; MakeComponent needs that for new
  // components only.
  if (!c && flags.Contains(ffInherited)) {
    c = owner ? owner->FindComponent(name) : nullptr;
    if (!c) throw EReadError(Subst(Msg::AncestorNotFound, {name}));
  }
  bool created = c == nullptr;
  if (created) c = MakeComponent(className, owner);

  // Marks the length of the list before this child, so that a failure can take back what it and
  // its children added.
  std::size_t loadedMark = FLoaded.size();
  std::size_t fixupMark = FFixups.size();
  try {
    c->SetComponentStateFlag(csLoading, true);
    // A component that is read a second time, such as an inherited one, stays in the list once, so
    // Loaded is called on it once.
    if (std::find(FLoaded.begin(), FLoaded.end(), c) == FLoaded.end()) FLoaded.push_back(c);
    if (created) AsReadError([&] { c->SetName(name); });
    // Name and parent are set before the properties are read, so setters run on a component that
    // already has its place in the tree.
    if (FParent) AsReadError([&] { c->SetParentComponent(FParent); });
    c->SetComponentStateFlag(csReading, true);
    c->ReadState(this);
    c->SetComponentStateFlag(csReading, false);
  } catch (...) {
    // What was read under this component goes with it: its flags, its pending references,
    // and the component itself when this read made it.
    c->SetComponentStateFlag(csReading, false);
    // Has to run before the delete below, since it writes to the components in the list and the
    // one being read may be among them.
    ClearLoading(loadedMark);
    FLoaded.resize(loadedMark);
    FFixups.resize(fixupMark);
    if (created) delete c;
    throw;
  }
  return c;
}

void TReader::ReadData(TComponent* instance) {
  while (!EndOfList()) ReadProperty(instance);
  // The first zero byte ends the properties and the second, at the end of this method, ends the
  // children. FOwner and FParent are switched in between: they are meant for the children, not for
  // reading this component's own properties.
  ReadListEnd();
  TComponent* oldOwner = FOwner;
  TComponent* oldParent = FParent;
  // Restores through a destructor, so that the siblings of this component get the right owner and
  // parent back even when a child raises an error.
  struct Restore {
    TReader* R;
    TComponent* Owner;
    TComponent* Parent;
    ~Restore() {
      R->FOwner = Owner;
      R->FParent = Parent;
    }
  } restore{this, oldOwner, oldParent};
  // Children are owned by what the component names as their owner, else by the root, else, when no
  // root is being read, by the component itself.
  FOwner = instance->GetChildOwner();
  if (!FOwner) FOwner = FRoot ? FRoot : instance;
  FParent = instance->GetChildParent();
  while (!EndOfList()) ReadChild(nullptr);
  ReadListEnd();
}

void TReader::ReadProperty(TPersistent* instance) {
  DepthGuard<EReadError> guard(FDepth);
  String path = ReadStr();
  // Lives on the stack of this call; FContext points at it, so Restore must reset the pointer
  // before the function ends. Nested properties build their own context and return to this one.
  PropContext context{Who(instance) + "." + path};
  const PropContext* oldContext = FContext;
  struct Restore {
    TReader* R;
    const PropContext* Context;
    ~Restore() { R->FContext = Context; }
  } restore{this, oldContext};
  FContext = &context;
  try {
    TPersistent* obj = instance;
    std::size_t start = 0;
    std::size_t dot;
    // Walks to the object that holds the last part. For "Font.Name" the loop fetches the Font
    // object from the instance and leaves "Name" as the property to read on it. Objects on the way
    // must exist already, as none is created here.
    while ((dot = path.find('.', start)) != String::npos) {
      String part = path.substr(start, dot - start);
      PPropInfo p = TypInfo::GetPropInfo(obj, part);
      if (!p || p->Kind() != tkClass) PropError(Subst(RtlConsts::SUnknownProperty, {part}));
      TObject* o = TypInfo::GetObjectProp(obj, p);
      if (!o || !o->InheritsFrom(TPersistent::StaticClass()))
        PropError(Subst(RtlConsts::SUnknownProperty, {part}));
      obj = static_cast<TPersistent*>(o);
      start = dot + 1;
    }
    String last = path.substr(start);
    if (PPropInfo p = TypInfo::GetPropInfo(obj, last)) {
      ReadPropValue(obj, p);
      return;
    }
    // An empty name must be refused before DefineProperties is asked, because an empty FPropName
    // is the sign that the property was handled.
    if (last.empty()) PropError(Subst(RtlConsts::SUnknownProperty, {last}));
    String oldName = FPropName;
    FPropName = last;
    try {
      // The object now calls DefineProperty or DefineBinaryProperty for what it can store. The one
      // whose name equals FPropName clears it and reads the value. The previous name is put back
      // afterwards, as the value may contain properties of its own.
      obj->DefineProperties(this);
    } catch (...) {
      FPropName = oldName;
      throw;
    }
    bool handled = FPropName.empty();
    FPropName = oldName;
    if (!handled) PropError(Subst(RtlConsts::SUnknownProperty, {last}));
  } catch (const EReadError&) {
    throw;
  } catch (const Exception& e) {
    // Errors raised by setters get the property path added here; errors that are already read
    // errors go on unchanged.
    PropError(e.Message());
  }
}

void TReader::ReadPropValue(TPersistent* instance, PPropInfo prop) {
  TTypeKind kind = prop->Kind();
  // Class properties are let through without a setter, because collections are read into the
  // existing object. ReadObjectInto tests for a setter itself where a reference is to be assigned.
  if (kind != tkClass && !prop->Writable()) PropError(Msg::ReadOnly);
  const TTypeData& data = prop->PropType->Data;
  switch (kind) {
    case tkInteger: {
      Int64 v = ReadInt64();
      // Refuses a value outside the declared range before the setter sees it, where a plain store
      // could cut it down without notice.
      if (v < data.MinValue || v > data.MaxValue) ValueError();
      TypInfo::SetOrdProp(instance, prop, v);
      break;
    }
    case tkChar:
      // The cast to Byte keeps characters from 0x80 up from turning into negative ordinals where
      // char is signed.
      TypInfo::SetOrdProp(instance, prop, static_cast<Byte>(ReadChar()));
      break;
    case tkEnumeration: {
      // Enumerations are stored by name, so they survive a change in the order of their values. An
      // unknown name comes out negative and is refused; the range check also covers subranges.
      int v = TypInfo::GetEnumValue(prop->PropType, ReadIdent());
      if (v < 0 || v < data.MinValue || v > data.MaxValue) ValueError();
      TypInfo::SetOrdProp(instance, prop, v);
      break;
    }
    case tkSet:
      ReadSetInto(instance, prop);
      break;
    case tkFloat: {
      double d = ReadFloat();
      TypInfo::SetFloatProp(instance, prop, data.FloatType == ftSingle ? ToSingle(d) : d);
      break;
    }
    case tkString:
    case tkLString:
    case tkWString:
      TypInfo::SetStrProp(instance, prop, ReadString());
      break;
    case tkInt64:
      TypInfo::SetInt64Prop(instance, prop, ReadInt64());
      break;
    case tkMethod:
      ReadMethodInto(instance, prop);
      break;
    case tkClass:
      ReadObjectInto(instance, prop);
      break;
    default:
      ValueError();
  }
}

void TReader::ReadSetInto(TPersistent* instance, PPropInfo prop) {
  CheckValue(vaSet);
  PTypeInfo element = prop->PropType->Data.CompType;
  std::uint64_t bits = 0;
  for (String name = ReadStr(); !name.empty(); name = ReadStr()) {
    int v = element ? TypInfo::GetEnumValue(element, name) : -1;
    // The upper limit keeps the shift within 64 bits. Elements with the values 0 and 3 give 1 | 8
    // = 9, and the set is assigned once as a whole, replacing the old one.
    if (v < 0 || v >= 64) ValueError();
    bits |= std::uint64_t{1} << v;
  }
  TypInfo::SetOrdProp(instance, prop, static_cast<Int64>(bits));
}

void TReader::ReadMethodInto(TPersistent* instance, PPropInfo prop) {
  TValueType v = ReadValue();
  if (v == vaNil) {
    TypInfo::SetMethodProp(instance, prop, TMethod());
    return;
  }
  if (v != vaIdent) ValueError();
  String name = ReadStr();
  // Handlers are looked up in the class of the root and bound to the root, whatever component
  // holds the event. The writer stores just such handlers.
  const TPublishedMethod* m = FRoot ? FindPublishedMethod(FRoot->ClassType(), name) : nullptr;
  if (!m || !m->Bind) PropError(Subst(Msg::MethodNotFound, {name}));
  TypInfo::SetMethodProp(instance, prop, m->Bind(FRoot));
}

void TReader::ReadObjectInto(TPersistent* instance, PPropInfo prop) {
  TClass cls = prop->PropType->Data.ClassType;
  switch (ReadValue()) {
    case vaCollection: {
      // A collection is filled in place: the instance must have created it, and the property
      // itself is not assigned.
      TObject* o = TypInfo::GetObjectProp(instance, prop);
      if (!o || !o->InheritsFrom(TCollection::StaticClass())) ValueError();
      ReadCollection(static_cast<TCollection*>(o));
      break;
    }
    case vaNil:
      // nil is accepted for component references only; embedded objects and collections cannot be
      // removed by the stream.
      if (!IsComponentClass(cls)) ValueError();
      if (!prop->SetOrd) PropError(Msg::ReadOnly);
      TypInfo::SetObjectProp(instance, prop, nullptr);
      break;
    case vaIdent: {
      // A reference to a component of the root: resolved once the whole tree is read, since
      // it may name a component that comes later.
      String name = ReadStr();
      if (!IsComponentClass(cls)) ValueError();
      if (!prop->SetOrd) PropError(Msg::ReadOnly);
      // The chain of enclosing collection items is copied along, so that ForgetFixupsOf can tell
      // later whether the instance lies inside an item that is about to go.
      FFixups.push_back(
          Fixup{instance, prop, name, FContext ? FContext->Where : String(), FItemChain});
      break;
    }
    default:
      ValueError();
  }
}

void TReader::ReadCollection(TCollection* collection) {
  DepthGuard<EReadError> guard(FDepth);
  // Holds back notifications until the items are complete; the collection hears of the change
  // once, at the EndUpdate that releases the last hold.
  collection->BeginUpdate();
  try {
    // Must come before Clear, since it compares against the addresses of the items that Clear
    // deletes.
    ForgetFixupsOf(collection);
    collection->Clear();
    while (!EndOfList()) {
      TValueType v = NextValue();
      // The number is read and dropped: items are added in stream order.
      if (v == vaInt8 || v == vaInt16 || v == vaInt32) ReadInteger();  // the item's order
      TCollectionItem* item = collection->Add();
      ReadListBegin();
      FItemChain.push_back(item);
      // Takes the item off the chain at the end of each round and also when reading it fails.
      struct Pop {
        std::vector<TCollectionItem*>& Chain;
        ~Pop() { Chain.pop_back(); }
      } pop{FItemChain};
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    collection->EndUpdate();
    throw;
  }
  collection->EndUpdate();
}

// The items of `collection` are about to go: references waiting to be set on them (or on
// objects inside them) are dropped with them.
void TReader::ForgetFixupsOf(TCollection* collection) {
  if (FFixups.empty() || collection->GetCount() == 0) return;
  std::vector<TCollectionItem*> going;
  for (int i = 0; i < collection->GetCount(); ++i) going.push_back(collection->GetItem(i));
  // f.Items names the enclosing items at every level, so a reference in a nested collection is
  // found through the outer item as well, although the nested items are not in `going`.
  std::erase_if(FFixups, [&](const Fixup& f) {
    return std::any_of(f.Items.begin(), f.Items.end(), [&](TCollectionItem* item) {
      return std::find(going.begin(), going.end(), item) != going.end();
    });
  });
}

TComponent* TReader::FindReference(const String& name) const {
  if (!FRoot) return nullptr;
  std::size_t dot = name.find('.');
  String first = name.substr(0, dot);
  // The components of the root come first, then the word Owner, then the root's own name. A
  // component that is really called Owner therefore wins, which ReferenceTo takes into account
  // when writing.
  TComponent* c = FRoot->FindComponent(first);
  if (!c && SysUtils::SameText(first, "Owner")) c = FRoot;
  if (!c && !FRoot->GetName().empty() && SysUtils::SameText(first, FRoot->GetName())) c = FRoot;
  // For "Form2.Button1" the part before the dot selects the first component and Button1 is then
  // searched among that one's components. A missing step ends the loop with null, which the caller
  // reports.
  while (c && dot != String::npos) {
    std::size_t next = name.find('.', dot + 1);
    c = c->FindComponent(
        name.substr(dot + 1, next == String::npos ? String::npos : next - dot - 1));
    dot = next;
  }
  return c;
}

void TReader::ResolveFixups() {
  // The list is moved out first, so that nothing a setter does to FFixups can disturb the loop.
  std::vector<Fixup> fixups = std::move(FFixups);
  FFixups.clear();
  const PropContext* oldContext = FContext;
  try {
    for (const Fixup& f : fixups) {
      // The context of the original read is gone by now; its saved text is used again so that a
      // missing component is reported at the property that names it.
      PropContext context{f.Where};
      FContext = &context;
      TComponent* target = FindReference(f.Name);
      if (!target) PropError(Subst(Msg::ComponentNotFound, {f.Name}));
      // The name could have found a component of any class, so the type is checked before the
      // pointer reaches a setter that expects a certain one.
      if (!target->InheritsFrom(f.Prop->PropType->Data.ClassType)) ValueError();
      try {
        TypInfo::SetObjectProp(f.Instance, f.Prop, target);
      } catch (const EReadError&) {
        throw;
      } catch (const Exception& e) {
        PropError(e.Message());
      }
    }
  } catch (...) {
    FContext = oldContext;
    throw;
  }
  FContext = oldContext;
}

void TReader::DefineProperty(const String& name, const TReaderProc& readData,
                             const TWriterProc& /*writeData*/, bool /*hasData*/) {
  if (!FPropName.empty() && SysUtils::SameText(name, FPropName) && !readData.IsEmpty()) {
    // Cleared before the callback runs: it tells ReadProperty that the property was handled and
    // keeps a second definition of the same name from reading again.
    FPropName.clear();
    readData(this);
  }
}

void TReader::DefineBinaryProperty(const String& name, const TStreamProc& readData,
                                   const TStreamProc& /*writeData*/, bool /*hasData*/) {
  if (!FPropName.empty() && SysUtils::SameText(name, FPropName) && !readData.IsEmpty()) {
    FPropName.clear();
    // The value is taken in whole and offered as a stream of its own, so the callback cannot run
    // past its end into the next property, however much or little it reads.
    std::vector<Byte> bytes = ReadBinary();
    TMemoryStream stream;
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
    stream.SetPosition(0);
    readData(&stream);
  }
}

// ---------------------------------------------------------------------------------------------
// Writer.
TWriter::TWriter(TStream* stream, int bufSize) : TFiler(stream, bufSize) {}

void TWriter::Put(const std::string& bytes) {
  // The bytes go straight to the stream, so the writer has nothing to flush at its end. The size
  // is checked because WriteBuffer takes a Longint.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<Longint>::max()))
    throw EWriteError(RtlConsts::SWriteError);
  FStream->WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
}

void TWriter::WriteSignature() {
  Put(kSignature);
}
void TWriter::WriteValue(TValueType value) {
  Put(std::string(1, static_cast<char>(value)));
}
void TWriter::WriteListBegin() {
  WriteValue(vaList);
}
void TWriter::WriteListEnd() {
  WriteValue(vaNull);
}

void TWriter::WriteInteger(Int64 value) {
  std::string out;
  AppendInteger(out, value);
  Put(out);
}

void TWriter::WriteBoolean(bool value) {
  WriteValue(value ? vaTrue : vaFalse);
}
void TWriter::WriteChar(char value) {
  WriteString(String(1, value));
}

void TWriter::WriteFloat(double value) {
  std::string out;
  AppendExtended(out, value);
  Put(out);
}

void TWriter::WriteSingle(float value) {
  std::string out;
  AppendSingle(out, value);
  Put(out);
}

void TWriter::WriteCurrency(double value) {
  double units = std::round(value * 10000.0);
  // Written as a negated comparison so that NaN is refused too. The limit lies just below 2^63,
  // about 9.223e18, which keeps the cast defined. For example 1.23456 rounds to 12346 units.
  if (!(std::fabs(units) < 9.2e18)) throw EWriteError(Msg::InvalidFloat);
  std::string out;
  AppendCurrencyUnits(out, static_cast<Int64>(units));
  Put(out);
}

void TWriter::WriteDate(TDateTime value) {
  std::string out;
  AppendDouble(out, vaDate, value);
  Put(out);
}

void TWriter::WriteString(const String& value) {
  std::string out;
  AppendString(out, value);
  Put(out);
}

void TWriter::WriteIdent(const String& ident) {
  // These three words have type bytes of their own, which ReadIdent turns back into the words.
  // Their spelling is not kept: "TRUE" comes back as "True".
  if (SysUtils::SameText(ident, "False")) return WriteValue(vaFalse);
  if (SysUtils::SameText(ident, "True")) return WriteValue(vaTrue);
  if (SysUtils::SameText(ident, "nil")) return WriteValue(vaNil);
  WriteValue(vaIdent);
  WriteStr(ident);
}

void TWriter::WriteStr(const String& value) {
  // One length byte follows, so a longer name cannot be expressed. The message shows the first 64
  // characters of it.
  if (value.size() > 255) throw EWriteError(Subst(Msg::StringTooLong, {value.substr(0, 64)}));
  std::string out;
  AppendShort(out, value);
  Put(out);
}

void TWriter::WriteBinary(const void* data, Int64 count) {
  if (count < 0) throw EWriteError(RtlConsts::SWriteError);
  std::string out;
  AppendBinary(out, data, static_cast<std::size_t>(count));
  Put(out);
}

void TWriter::WritePrefix(TFilerFlags flags, int childPos) {
  if (flags.Empty()) return;
  // The low three bits are what ReadPrefix takes back; the position is written only when its flag
  // is set, since the reader expects it only then.
  Put(std::string(1, static_cast<char>(0xF0 | (flags.Bits() & 0x07))));
  if (flags.Contains(ffChildPos)) WriteInteger(childPos);
}

void TWriter::WriteRootComponent(TComponent* root) {
  WriteSignature();
  WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component) {
  DepthGuard<EWriteError> guard(FDepth);
  // The outermost call makes its component the root for all that is written below it, and only
  // that call clears FRoot again.
  bool top = FRoot == nullptr;
  if (top) FRoot = component;
  // The path prefix belongs to the object being written around this component. A component's
  // property names start at the component itself, so the prefix is set aside and put back
  // afterwards.
  String oldPath = std::move(FPropPath);
  FPropPath.clear();
  auto restore = [&] {
    component->SetComponentStateFlag(csWriting, false);
    FPropPath = oldPath;
    if (top) FRoot = nullptr;
  };
  try {
    component->SetComponentStateFlag(csWriting, true);
    component->WriteState(this);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TWriter::WriteData(TComponent* instance) {
  // A class name's length byte of 0xF0 or more would read as a flags byte: an empty flags byte
  // goes first then.
  if (instance->ClassName().size() >= 0xF0) Put(std::string(1, '\xF0'));
  // This order is what the reader relies on: class, name, properties, zero byte, children, zero
  // byte.
  WriteStr(instance->ClassName());
  WriteStr(instance->GetName());
  WriteProperties(instance);
  WriteListEnd();
  instance->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
  WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* instance) {
  DepthGuard<EWriteError> guard(FDepth);
  bool component = instance->InheritsFrom(TComponent::StaticClass());
  for (PPropInfo p : TypInfo::GetPropList(instance)) {
    if (component && SysUtils::SameText(p->Name, "Name")) continue;  // the header carries it
    WriteProperty(instance, p);
  }
  // Properties that are not published come after the published ones; the object writes them
  // through DefineProperty and DefineBinaryProperty below.
  instance->DefineProperties(this);
}

void TWriter::WritePropName(const String& name) {
  WriteStr(FPropPath + name);
}

String TWriter::ReferenceTo(TComponent* component) const {
  if (!FRoot) return String();
  // FindReference prefers a component named Owner to the root. If the root has one, the root
  // cannot be expressed this way and the empty result makes the caller leave the property out.
  if (component == FRoot) return FRoot->FindComponent("Owner") ? String() : String("Owner");
  String path = component->GetName();
  if (path.empty()) return path;
  // Climbs from the component to the root: Button1 owned by Frame1, itself owned by the root,
  // gives "Frame1.Button1". Meeting no owner or an unnamed one means that a reader could not find
  // the component, so the reference is dropped.
  for (TComponent* o = component->GetOwner(); o != FRoot; o = o->GetOwner()) {
    if (!o || o->GetName().empty()) return String();
    path = o->GetName() + "." + path;
  }
  return path;
}

void TWriter::WriteProperty(TPersistent* instance, PPropInfo prop) {
  TTypeKind kind = prop->Kind();
  bool writable = prop->Writable();
  const TTypeData& data = prop->PropType->Data;
  switch (kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet: {
      if (!writable || !prop->GetOrd) return;
      Int64 v = prop->GetOrd(instance);
      // A value equal to the declared default is left out. Ordinals without a declared default are
      // written even when they are 0, unlike the 64-bit integers further down.
      if (prop->Default != TPropInfo::NoDefault && v == prop->Default) return;
      if (kind == tkInteger) {
        WritePropName(prop->Name);
        WriteInteger(v);
      } else if (kind == tkChar) {
        WritePropName(prop->Name);
        WriteChar(static_cast<char>(v));
      } else if (kind == tkEnumeration) {
        // Both checks come before WritePropName, so that a bad value does not leave a property
        // name without a value in the stream.
        if (v < data.MinValue || v > data.MaxValue) throw EWriteError(Msg::InvalidValue);
        String name = TypInfo::GetEnumName(prop->PropType, static_cast<int>(v));
        if (name.empty()) throw EWriteError(Msg::InvalidValue);
        WritePropName(prop->Name);
        WriteIdent(name);
      } else {
        // Collected first and written in one piece, again so that an unnamed element fails before
        // the property name is out. An empty element name must not get in, as it would read as the
        // end of the set.
        std::string out(1, static_cast<char>(vaSet));
        for (int bit = 0; bit < 64; ++bit) {
          if (!((static_cast<std::uint64_t>(v) >> bit) & 1u)) continue;
          String name = data.CompType ? TypInfo::GetEnumName(data.CompType, bit) : String();
          if (name.empty() || name.size() > 255) throw EWriteError(Msg::InvalidValue);
          AppendShort(out, name);
        }
        out += '\0';
        WritePropName(prop->Name);
        Put(out);
      }
      return;
    }
    case tkFloat: {
      if (!writable || !prop->GetFloat) return;
      double d = prop->GetFloat(instance);
      // Floats have no declared default here; zero, negative zero included, counts as the default
      // and is left out.
      if (d == 0) return;
      WritePropName(prop->Name);
      if (data.FloatType == ftSingle)
        WriteSingle(ToSingle(d));
      else
        WriteFloat(d);
      return;
    }
    case tkString:
    case tkLString:
    case tkWString: {
      if (!writable || !prop->GetStr) return;
      String s = prop->GetStr(instance);
      if (s.empty()) return;
      WritePropName(prop->Name);
      WriteString(s);
      return;
    }
    case tkInt64: {
      if (!writable || !prop->GetOrd) return;
      Int64 v = prop->GetOrd(instance);
      // Without a declared default, 0 is taken as one.
      if (v == (prop->Default != TPropInfo::NoDefault ? prop->Default : 0)) return;
      WritePropName(prop->Name);
      WriteInteger(v);
      return;
    }
    case tkMethod: {
      if (!writable || !prop->GetMethod || !FRoot) return;
      TMethod m = prop->GetMethod(instance);
      // The reader binds handlers to the root, so a handler of any other object could not be
      // restored and is left out, as is one without a published name.
      if (m.IsEmpty() || m.DataObject() != static_cast<TObject*>(FRoot)) return;
      String name = FRoot->MethodName(m.Code());
      if (name.empty()) return;
      WritePropName(prop->Name);
      WriteValue(vaIdent);
      WriteStr(name);
      return;
    }
    case tkClass: {
      if (!prop->GetOrd) return;
      TObject* o = TypInfo::GetObjectProp(instance, prop);
      if (!o) return;
      // A component is written as a reference by name, a collection with its items, and any other
      // persistent object as dotted properties of the instance. Only the reference needs a setter,
      // because the other two are read into existing objects.
      if (o->InheritsFrom(TComponent::StaticClass())) {
        if (!writable) return;
        String ref = ReferenceTo(static_cast<TComponent*>(o));
        if (ref.empty()) return;
        WritePropName(prop->Name);
        // Written directly and not through WriteIdent, so that a component whose name is one of
        // the constant words stays an identifier.
        WriteValue(vaIdent);
        WriteStr(ref);
      } else if (o->InheritsFrom(TCollection::StaticClass())) {
        WritePropName(prop->Name);
        WriteCollection(static_cast<TCollection*>(o));
      } else if (o->InheritsFrom(TPersistent::StaticClass())) {
        String oldPath = FPropPath;
        // The properties of the inner object get this prefix, so a Size inside Font appears as
        // "Font.Size". Deeper objects add to it in turn.
        FPropPath += prop->Name + ".";
        try {
          WriteProperties(static_cast<TPersistent*>(o));
        } catch (...) {
          FPropPath = oldPath;
          throw;
        }
        FPropPath = oldPath;
      }
      return;
    }
    default:
      return;
  }
}

void TWriter::WriteCollection(TCollection* collection) {
  DepthGuard<EWriteError> guard(FDepth);
  WriteValue(vaCollection);
  // Item properties are named from the item on, so a prefix in force here is set aside until the
  // items are written.
  String oldPath = std::move(FPropPath);
  FPropPath.clear();
  try {
    // A null collection is written as an empty one. No order numbers are written; the reader
    // accepts items with or without them.
    for (int i = 0; collection && i < collection->GetCount(); ++i) {
      WriteListBegin();
      WriteProperties(collection->GetItem(i));
      WriteListEnd();
    }
  } catch (...) {
    FPropPath = oldPath;
    throw;
  }
  FPropPath = oldPath;
  WriteListEnd();
}

void TWriter::DefineProperty(const String& name, const TReaderProc& /*readData*/,
                             const TWriterProc& writeData, bool hasData) {
  if (!hasData || writeData.IsEmpty()) return;
  WritePropName(name);
  writeData(this);
}

void TWriter::DefineBinaryProperty(const String& name, const TStreamProc& /*readData*/,
                                   const TStreamProc& writeData, bool hasData) {
  if (!hasData || writeData.IsEmpty()) return;
  // The length stands in front of the data, so the data is gathered in memory to learn its size
  // first.
  TMemoryStream stream;
  writeData(&stream);
  WritePropName(name);
  WriteBinary(stream.GetMemory(), stream.GetSize());
}

// ---------------------------------------------------------------------------------------------
// The streaming members of the Classes unit.
void TStream::WriteComponent(TComponent* instance) {
  TWriter writer(this);
  writer.WriteRootComponent(instance);
}

TComponent* TStream::ReadComponent(TComponent* instance) {
  // When the reader goes out of scope it returns unread bytes, leaving a seekable stream right
  // behind the component for whatever follows.
  TReader reader(this);
  return reader.ReadRootComponent(instance);
}

void TPersistent::DefineProperties(TFiler* /*filer*/) {}

void TStrings::DefineProperties(TFiler* filer) {
  auto read = [this](TReader* reader) {
    // Outside the update and before Clear, so a value that is not a list leaves the strings as
    // they were.
    reader->ReadListBegin();
    BeginUpdate();
    try {
      Clear();
      while (!reader->EndOfList()) Add(reader->ReadString());
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    reader->ReadListEnd();
  };
  auto write = [this](TWriter* writer) {
    writer->WriteListBegin();
    for (int i = 0; i < GetCount(); ++i) writer->WriteString(Get(i));
    writer->WriteListEnd();
  };
  // Both callbacks are passed whichever way the data flows: a reader uses the first and a writer
  // the second. An empty list is not written at all.
  filer->DefineProperty("Strings", TReaderProc(read), TWriterProc(write), GetCount() > 0);
}

void TComponent::ReadState(TReader* reader) {
  reader->ReadData(this);
}
void TComponent::WriteState(TWriter* writer) {
  writer->WriteData(this);
}

// As root, a component streams the components it owns that have no parent component (those
// with one are streamed by their parent); as a child, none of its own.
void TComponent::GetChildren(const TGetChildProc& proc, TComponent* root) {
  if (root != this) return;
  for (TComponent* c : FComponents)
    if (!c->HasParent()) proc(c);
}

// ---------------------------------------------------------------------------------------------
// The text form.
namespace {

// Binary to text, on the reader's value routines. Nesting is counted exactly as the text
// parser counts it (an object or a value one level), so any text the parser accepts converts
// back.
class BinaryToTextConverter {
 public:
  BinaryToTextConverter(TReader& reader, String& out) : R(reader), Out(out) {}

  void Object(int indent) {
    DepthGuard<EReadError> guard(Depth);
    TFilerFlags flags;
    int childPos = 0;
    R.ReadPrefix(flags, childPos);
    String className = R.ReadStr();
    String name = R.ReadStr();
    CheckName(className, false);
    if (!name.empty()) CheckName(name, false);
    Indent(indent);
    // The text has one leading word, so inherited takes precedence when both flags are set.
    Out += flags.Contains(ffInherited) ? "inherited "
           : flags.Contains(ffInline)  ? "inline "
                                       : "object ";
    if (!name.empty()) Out += name + ": ";
    Out += className;
    if (flags.Contains(ffChildPos)) Out += " [" + std::to_string(childPos) + "]";
    Out += kLineBreak;
    while (!R.EndOfList()) Property(indent + 2);
    // The same two zero bytes as in ReadData: the first ends the properties, the second the
    // children.
    R.ReadListEnd();
    while (!R.EndOfList()) Object(indent + 2);
    R.ReadListEnd();
    Indent(indent);
    Out += "end";
    Out += kLineBreak;
  }

 private:
  // Property names, classes, components and set elements must be identifiers; a property name
  // may not be a word the parser reads as the start or end of an object.
  static void CheckName(const String& name, bool property) {
    static constexpr const char* kReserved[] = {"object", "inherited", "inline", "end"};
    bool ok = property ? IsDottedIdent(name) : IsIdent(name);
    if (ok && property)
      for (const char* word : kReserved)
        if (SysUtils::SameText(name, word)) ok = false;
    if (!ok) throw EReadError(Subst(Msg::NotAnIdentifier, {name.substr(0, 64)}));
  }

  void Indent(int n) { Out.append(static_cast<std::size_t>(n), ' '); }

  void Property(int indent) {
    String name = R.ReadStr();
    CheckName(name, true);
    Indent(indent);
    Out += name + " = ";
    Value(indent);
    Out += kLineBreak;
  }

  static String FloatText(double d, bool marked) {
    // The tokenizer has no spelling for infinity or NaN, so they are refused here instead of
    // giving text that cannot be read.
    if (!std::isfinite(d)) throw EReadError(Msg::InvalidFloat);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    String s(buf, r.ptr);
    // A whole number needs the point, since "3" would come back as an integer; it becomes "3.0".
    // Values marked with a suffix letter are told apart by that letter and do not need it.
    if (!marked && s.find_first_of(".eE") == String::npos) s += ".0";
    return s;
  }

  static String CurrencyText(Int64 units) {
    // The magnitude is taken in unsigned arithmetic because the smallest Int64 has no positive
    // counterpart.
    std::uint64_t mag =
        units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    String s = (units < 0 ? "-" : "") + std::to_string(mag / 10000);
    if (std::uint64_t frac = mag % 10000) {
      String digits = std::to_string(frac);
      // Leading zeros are restored before trailing ones are cut: 10005 units give the fraction
      // "5", then "0005", so "1.0005", while 12050 units give "1.205". The loop ends because the
      // fraction is not zero.
      digits.insert(0, 4 - digits.size(), '0');
      while (digits.back() == '0') digits.pop_back();
      s += "." + digits;
    }
    return s;
  }

  static String Quoted(const String& s) {
    if (s.empty()) return "''";
    String out;
    bool inQuote = false;
    for (char ch : s) {
      auto c = static_cast<unsigned char>(ch);
      // Control characters leave the quotes and are written by number: a line feed after ab gives
      // 'ab'#10. Bytes from 128 up stay as they are inside the quotes, because a #number is read
      // as a code point and would be encoded again.
      if (c >= 32 && c != 127) {
        if (!inQuote) out += '\'';
        inQuote = true;
        out += ch;
        if (ch == '\'') out += '\'';
      } else {
        if (inQuote) out += '\'';
        inQuote = false;
        out += "#" + std::to_string(c);
      }
    }
    if (inQuote) out += '\'';
    return out;
  }

  void Value(int indent) {
    DepthGuard<EReadError> guard(Depth);
    // The type byte is looked at but not consumed, as most of the read routines called below take
    // it themselves. Lists, sets and collections have no such routine and consume it with
    // ReadValue.
    switch (R.NextValue()) {
      case vaList:
        R.ReadValue();
        Out += "(";
        while (!R.EndOfList()) {
          Out += kLineBreak;
          Indent(indent + 2);
          Value(indent + 2);
        }
        R.ReadListEnd();
        Out += ")";
        break;
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64:
        Out += std::to_string(R.ReadInt64());
        break;
      case vaExtended:
        Out += FloatText(R.ReadFloat(), false);
        break;
      case vaSingle: {
        float f = R.ReadSingle();
        if (!std::isfinite(f)) throw EReadError(Msg::InvalidFloat);
        char buf[64];
        // Formatted as a float and not as a double, which gives the shortest digits that restore
        // it: 0.1 in single precision is written "0.1s" and not with the extra digits of its
        // double value.
        auto r = std::to_chars(buf, buf + sizeof buf, f);
        Out += String(buf, r.ptr) + "s";
        break;
      }
      case vaCurrency:
        Out += CurrencyText(R.ReadCurrencyUnits()) + "c";
        break;
      case vaDate:
        Out += FloatText(R.ReadDate(), true) + "d";
        break;
      case vaString:
      case vaLString:
      case vaWString:
        Out += Quoted(R.ReadString());
        break;
      case vaIdent:
      case vaFalse:
      case vaTrue:
      case vaNil: {
        String ident = R.ReadIdent();
        if (!IsDottedIdent(ident))
          throw EReadError(Subst(Msg::NotAnIdentifier, {ident.substr(0, 64)}));
        Out += ident;
        break;
      }
      case vaBinary: {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::vector<Byte> bytes = R.ReadBinary();
        Out += "{";
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          // Starts a new line after each 32 bytes; empty data gives just the two braces.
          if (i % 32 == 0) {
            Out += kLineBreak;
            Indent(indent + 2);
          }
          Out += kHex[bytes[i] >> 4];
          Out += kHex[bytes[i] & 15];
        }
        Out += "}";
        break;
      }
      case vaSet: {
        R.ReadValue();
        Out += "[";
        bool first = true;
        for (String name = R.ReadStr(); !name.empty(); name = R.ReadStr()) {
          CheckName(name, false);
          if (!first) Out += ", ";
          first = false;
          Out += name;
        }
        Out += "]";
        break;
      }
      case vaCollection:
        R.ReadValue();
        Out += "<";
        while (!R.EndOfList()) {
          Out += kLineBreak;
          Indent(indent + 2);
          Out += "item";
          TValueType v = R.NextValue();
          // The order number, if there is one, is kept in brackets, so converting the text back
          // yields it again.
          if (v == vaInt8 || v == vaInt16 || v == vaInt32)
            Out += " [" + std::to_string(R.ReadInteger()) + "]";
          Out += kLineBreak;
          R.ReadListBegin();
          while (!R.EndOfList()) Property(indent + 4);
          R.ReadListEnd();
          Indent(indent + 2);
          Out += "end";
        }
        R.ReadListEnd();
        Out += ">";
        break;
      // A zero byte ends a list and is no value, so it is an error where a property value should
      // stand.
      case vaNull:
        throw EReadError(Msg::InvalidValue);
    }
  }

  TReader& R;
  String& Out;
  // Counted apart from the reader's own depth, which the read routines used here do not raise.
  int Depth = 0;
};

// Text to binary: a tokenizer with one token of look-ahead and a recursive-descent parser that
// writes the binary form as it goes.
class TextToBinaryConverter {
 public:
  explicit TextToBinaryConverter(const String& text) : Text(text) {
    // Skips a UTF-8 byte order mark, which would otherwise be refused as an invalid character.
    if (Text.compare(0, 3, "\xEF\xBB\xBF") == 0) Pos = 3;
  }

  std::string Run() {
    // Loads the first token. From here on each parsing method expects its first token in Tok and
    // leaves the one after its construct there.
    Next();
    Out = kSignature;
    Object();
    if (Tok.Kind != TokEnd) Error("End of file expected");
    return std::move(Out);
  }

 private:
  enum TokKind { TokEnd, TokIdent, TokString, TokInteger, TokFloat, TokSymbol };
  // Line is the line where the token begins, so an error about it is reported there even though
  // the scanner has moved on.
  struct Token {
    TokKind Kind = TokEnd;
    String Text;  // identifier, string value, or the number's digits
    Int64 Integer = 0;
    char Suffix = 0;  // floats: 0, 's', 'c' or 'd'
    char Symbol = 0;
    int Line = 1;
  };

  [[noreturn]] void Error(const String& what) const { ErrorAt(Tok.Line, what); }
  [[noreturn]] static void ErrorAt(int line, const String& what) {
    throw EParserError("Line " + std::to_string(line) + ": " + what);
  }

  char Peek(std::size_t ahead = 0) const {
    // Yields a zero character beyond the end, so the scanning loops stop there without bounds
    // checks of their own. AtEnd tells the real end from a zero character in the text.
    return Pos + ahead < Text.size() ? Text[Pos + ahead] : '\0';
  }
  bool AtEnd() const { return Pos >= Text.size(); }

  void SkipBlanks() {
    while (!AtEnd()) {
      char c = Text[Pos];
      // A carriage return with or without a line feed counts as one line, and so does a lone line
      // feed.
      if (c == '\r') {
        ++Line;
        ++Pos;
        if (Peek() == '\n') ++Pos;
      } else if (c == '\n') {
        ++Line;
        ++Pos;
      } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
        ++Pos;
      } else {
        break;
      }
    }
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void Next() {
    SkipBlanks();
    Tok = Token();
    Tok.Line = Line;
    // The fresh token has kind TokEnd, so nothing more is needed at the end of the text.
    if (AtEnd()) return;
    char c = Text[Pos];
    if (IsIdentStart(c)) {
      std::size_t start = Pos;
      while (IsIdentChar(Peek()) || (Peek() == '.' && IsIdentStart(Peek(1)))) ++Pos;
      Tok.Kind = TokIdent;
      Tok.Text = Text.substr(start, Pos - start);
    } else if (c == '\'' || c == '#') {
      ScanString();
    } else if (IsDigit(c) || c == '$' || (c == '-' && (IsDigit(Peek(1)) || Peek(1) == '$'))) {
      ScanNumber();
    } else if (c != '\0' && std::strchr("=:[](),<>{}+", c)) {
      Tok.Kind = TokSymbol;
      Tok.Symbol = c;
      ++Pos;
    } else {
      Error("Invalid character");
    }
  }

  void ScanString() {
    Tok.Kind = TokString;
    for (;;) {
      char c = Peek();
      // Quoted pieces and #codes that follow each other directly form one token: 'a'#13#10'b' is a
      // string of four characters. Pieces with blanks between them need a plus sign, which Value
      // handles.
      if (c == '\'') {
        ++Pos;
        for (;;) {
          if (AtEnd() || Peek() == '\r' || Peek() == '\n') Error("Unterminated string");
          char d = Text[Pos++];
          if (d == '\'') {
            // Two quotes in a row stand for one quote in the string; a single one ends the piece.
            if (Peek() != '\'') break;
            ++Pos;
          }
          Tok.Text += d;
        }
      } else if (c == '#') {
        ++Pos;
        std::uint32_t cp = 0;
        bool any = false;
        if (Peek() == '$') {
          ++Pos;
          for (int h; (h = HexValue(Peek())) >= 0; ++Pos, any = true) {
            cp = cp * 16 + static_cast<std::uint32_t>(h);
            // Tested after each digit, so the number stays far from overflowing 32 bits however
            // many digits follow.
            if (cp > 0x10FFFF) Error("Invalid character code");
          }
        } else {
          for (; IsDigit(Peek()); ++Pos, any = true) {
            cp = cp * 10 + static_cast<std::uint32_t>(Peek() - '0');
            if (cp > 0x10FFFF) Error("Invalid character code");
          }
        }
        if (!any) Error("Invalid character code");
        // The number is a Unicode code point and not a byte: #233 becomes the two bytes C3 A9.
        AppendUtf8(Tok.Text, cp);
      } else {
        break;
      }
    }
  }

  void ScanNumber() {
    std::size_t start = Pos;
    bool negative = Peek() == '-';
    if (negative) ++Pos;
    if (Peek() == '$') {
      ++Pos;
      std::uint64_t v = 0;
      bool any = false;
      for (int h; (h = HexValue(Peek())) >= 0; ++Pos, any = true) {
        // Checked before multiplying: a value with any of its top four bits set would lose them.
        if (v > (std::numeric_limits<std::uint64_t>::max() >> 4)) Error("Number out of range");
        v = v * 16 + static_cast<std::uint64_t>(h);
      }
      if (!any || IsIdentChar(Peek())) Error("Invalid number");
      // Hexadecimal numbers are magnitudes, so $FFFFFFFFFFFFFFFF is out of range and does not mean
      // -1; a minus sign goes in front instead.
      if (v > static_cast<std::uint64_t>(std::numeric_limits<Int64>::max()))
        Error("Number out of range");
      Tok.Kind = TokInteger;
      Tok.Integer = negative ? -static_cast<Int64>(v) : static_cast<Int64>(v);
      return;
    }
    bool isFloat = false;
    while (IsDigit(Peek())) ++Pos;
    if (Peek() == '.' && IsDigit(Peek(1))) {
      isFloat = true;
      ++Pos;
      while (IsDigit(Peek())) ++Pos;
    }
    // The letter counts as an exponent only when digits follow it. Otherwise it stays in the text
    // and the check for trailing characters below refuses the number.
    if ((Peek() == 'e' || Peek() == 'E') &&
        (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
      isFloat = true;
      Pos += 2;
      while (IsDigit(Peek())) ++Pos;
    }
    Tok.Text = Text.substr(start, Pos - start);
    char s = Peek();
    if (s == 's' || s == 'S' || s == 'c' || s == 'C' || s == 'd' || s == 'D') {
      // Setting bit 0x20 turns an ASCII capital into its small letter. The suffix makes the number
      // a float even without a point, so "2s" is a single.
      Tok.Suffix = static_cast<char>(s | 0x20);
      isFloat = true;
      ++Pos;
    }
    // A number must not run into a letter, digit, underscore or point, which refuses "12abc" and
    // "1.".
    if (IsIdentChar(Peek()) || Peek() == '.') Error("Invalid number");
    if (isFloat) {
      Tok.Kind = TokFloat;
      return;
    }
    Tok.Kind = TokInteger;
    const char* first = Tok.Text.data();
    // The minus sign is part of the text and is converted with the digits, so the smallest Int64
    // is accepted.
    auto r = std::from_chars(first, first + Tok.Text.size(), Tok.Integer);
    if (r.ec != std::errc()) Error("Number out of range");
  }

  bool IsWord(const char* word) const { return Tok.Kind == TokIdent && SysUtils::SameText(Tok.Text, word); }
  bool IsSymbol(char c) const { return Tok.Kind == TokSymbol && Tok.Symbol == c; }
  void ExpectSymbol(char c) {
    if (!IsSymbol(c)) Error(String("'") + c + "' expected");
    Next();
  }
  String ExpectIdent(bool dotted) {
    if (Tok.Kind != TokIdent || (!dotted && Tok.Text.find('.') != String::npos))
      Error("Identifier expected");
    // AppendShort stores the length in one byte, so the limit is enforced here, where the line can
    // still be reported.
    if (Tok.Text.size() > 255) Error("Identifier too long");
    String s = Tok.Text;
    Next();
    return s;
  }
  int ExpectInt32() {
    // Order numbers and child positions are read back with ReadInteger, which refuses vaInt64; the
    // range check keeps AppendInteger to the shorter forms.
    if (Tok.Kind != TokInteger || Tok.Integer < std::numeric_limits<std::int32_t>::min() ||
        Tok.Integer > std::numeric_limits<std::int32_t>::max())
      Error("Integer expected");
    int v = static_cast<int>(Tok.Integer);
    Next();
    return v;
  }
  bool AtObjectStart() const { return IsWord("object") || IsWord("inherited") || IsWord("inline"); }

  void Object() {
    // The message is built with the line number here because the guard throws it as it is, without
    // going through Error.
    DepthGuard<EParserError> guard(Depth,
                                   "Line " + std::to_string(Tok.Line) + ": " + Msg::NestingTooDeep);
    TFilerFlags flags;
    if (IsWord("inherited"))
      flags << ffInherited;
    else if (IsWord("inline"))
      flags << ffInline;
    else if (!IsWord("object"))
      Error("'object' expected");
    Next();
    String name;
    String className = ExpectIdent(false);
    // Until a colon is seen the first identifier could be either: in "object Button1: TButton" it
    // was the name, in "object TButton" it is the class and the name stays empty.
    if (IsSymbol(':')) {
      Next();
      name = className;
      className = ExpectIdent(false);
    }
    int childPos = 0;
    if (IsSymbol('[')) {
      Next();
      childPos = ExpectInt32();
      flags << ffChildPos;
      ExpectSymbol(']');
    }
    if (!flags.Empty() || className.size() >= 0xF0) {  // see TWriter::WriteData
      Out += static_cast<char>(0xF0 | flags.Bits());
      if (flags.Contains(ffChildPos)) AppendInteger(Out, childPos);
    }
    AppendShort(Out, className);
    AppendShort(Out, name);
    while (Tok.Kind == TokIdent && !AtObjectStart() && !IsWord("end")) Property();
    // Ends the property list. Children come after all properties in the binary form, so a property
    // after the first child is not accepted and ends in the error for a missing end.
    Out += '\0';
    while (AtObjectStart()) Object();
    Out += '\0';
    if (!IsWord("end")) Error("'end' expected");
    Next();
  }

  void Property() {
    AppendShort(Out, ExpectIdent(true));
    ExpectSymbol('=');
    Value();
  }

  void Value() {
    DepthGuard<EParserError> guard(Depth,
                                   "Line " + std::to_string(Tok.Line) + ": " + Msg::NestingTooDeep);
    switch (Tok.Kind) {
      case TokInteger:
        AppendInteger(Out, Tok.Integer);
        Next();
        return;
      case TokFloat:
        FloatValue();
        Next();
        return;
      case TokString: {
        String s = Tok.Text;
        Next();
        // The pieces are joined before writing, because the length in front of the string must
        // cover them all.
        while (IsSymbol('+')) {
          Next();
          if (Tok.Kind != TokString) Error("String expected");
          s += Tok.Text;
          Next();
        }
        AppendString(Out, s);
        return;
      }
      case TokIdent:
        // The constant words get their own type bytes, as in TWriter::WriteIdent; other
        // identifiers, dotted ones included, are stored as names.
        if (IsWord("True"))
          Out += static_cast<char>(vaTrue);
        else if (IsWord("False"))
          Out += static_cast<char>(vaFalse);
        else if (IsWord("nil"))
          Out += static_cast<char>(vaNil);
        else {
          if (Tok.Text.size() > 255) Error("Identifier too long");
          Out += static_cast<char>(vaIdent);
          AppendShort(Out, Tok.Text);
        }
        Next();
        return;
      case TokSymbol:
        break;
      case TokEnd:
        Error("Property value expected");
    }
    switch (Tok.Symbol) {
      case '[':
        Next();
        Out += static_cast<char>(vaSet);
        if (!IsSymbol(']')) {
          for (;;) {
            AppendShort(Out, ExpectIdent(false));
            if (!IsSymbol(',')) break;
            Next();
          }
        }
        // The closing bracket is checked before the empty name that ends the set is written. "[]"
        // gives just the type byte and that zero.
        ExpectSymbol(']');
        Out += '\0';
        return;
      case '(':
        Next();
        // The loop needs no test for the end of the text: Value raises an error when it meets
        // TokEnd.
        Out += static_cast<char>(vaList);
        while (!IsSymbol(')')) Value();
        Next();
        Out += '\0';
        return;
      case '<':
        Next();
        Out += static_cast<char>(vaCollection);
        while (!IsSymbol('>')) {
          if (!IsWord("item")) Error("'item' expected");
          Next();
          if (IsSymbol('[')) {
            Next();
            AppendInteger(Out, ExpectInt32());
            ExpectSymbol(']');
          }
          // An item is a list of properties without a type byte per entry, closed by a zero byte,
          // the layout ReadCollection expects after the optional order number.
          Out += static_cast<char>(vaList);
          while (Tok.Kind == TokIdent && !AtObjectStart() && !IsWord("end")) Property();
          if (!IsWord("end")) Error("'end' expected");
          Next();
          Out += '\0';
        }
        Next();
        Out += '\0';
        return;
      case '{':
        // Called while the brace is still the current token, so Pos stands right behind it.
        // Calling Next first would try to read the hexadecimal digits as numbers and identifiers.
        BinaryValue();
        Next();
        return;
      default:
        Error("Property value expected");
    }
  }

  void FloatValue() {
    const char* first = Tok.Text.data();
    const char* last = first + Tok.Text.size();
    switch (Tok.Suffix) {
      case 's': {
        float f = 0;
        // Parsed straight into a float, since a detour through a double could round twice and miss
        // the value that was written.
        auto r = std::from_chars(first, last, f);
        if (r.ec != std::errc() || r.ptr != last) Error(Msg::InvalidFloat);
        AppendSingle(Out, f);
        return;
      }
      case 'c':
        AppendCurrencyUnits(Out, CurrencyUnits());
        return;
      default: {
        double d = 0;
        auto r = std::from_chars(first, last, d);
        if (r.ec != std::errc() || r.ptr != last) Error(Msg::InvalidFloat);
        if (Tok.Suffix == 'd')
          AppendDouble(Out, vaDate, d);
        else
          AppendExtended(Out, d);
      }
    }
  }

  // A currency value exactly: its decimal digits scaled by 10000, the fifth decimal rounding
  // half away from zero. A number with an exponent goes through a double.
  Int64 CurrencyUnits() {
    const String& t = Tok.Text;
    if (t.find_first_of("eE") != String::npos) {
      double d = 0;
      auto r = std::from_chars(t.data(), t.data() + t.size(), d);
      double units = std::round(d * 10000.0);
      if (r.ec != std::errc() || !(std::fabs(units) < 9.2e18)) Error(Msg::InvalidFloat);
      return static_cast<Int64>(units);
    }
    std::size_t i = 0;
    bool negative = t[0] == '-';
    if (negative) ++i;
    Int64 units = 0;
    // Appends a decimal digit to the magnitude and reports an overflow instead of wrapping round.
    auto push = [&](int digit) {
      if (__builtin_mul_overflow(units, Int64{10}, &units) ||
          __builtin_add_overflow(units, Int64{digit}, &units))
        Error(Msg::InvalidFloat);
    };
    for (; i < t.size() && t[i] != '.'; ++i) push(t[i] - '0');
    int decimals = 0;
    bool roundUp = false;
    if (i < t.size()) ++i;  // the point
    // "1.23456" pushes 1, 2, 3, 4 and 5 to give 12345, and the fifth decimal, 6, sets roundUp, so
    // the result is 12346. Decimals after the fifth have no influence.
    for (; i < t.size(); ++i, ++decimals) {
      if (decimals < 4)
        push(t[i] - '0');
      else if (decimals == 4)
        roundUp = t[i] >= '5';
    }
    // Pads to four decimals: "1.5" stands at 15 after one decimal and becomes 15000.
    for (; decimals < 4; ++decimals) push(0);
    if (roundUp && __builtin_add_overflow(units, Int64{1}, &units)) Error(Msg::InvalidFloat);
    return negative ? -units : units;
  }

  // Hexadecimal digits and blanks from just after '{' to '}'; the token that follows is read
  // by the caller.
  void BinaryValue() {
    // Kept because the scan may run to the end of the text; the error then points to the opening
    // brace.
    int startLine = Tok.Line;
    std::string bytes;
    // The first digit of a pair waiting for its second, or -1. Blanks and line breaks may stand
    // between the two.
    int high = -1;
    for (;;) {
      SkipBlanks();
      if (AtEnd()) ErrorAt(startLine, "Unterminated binary value");
      char c = Text[Pos++];
      if (c == '}') break;
      int h = HexValue(c);
      if (h < 0) ErrorAt(Line, "Invalid binary value");
      if (high < 0) {
        high = h;
      } else {
        bytes += static_cast<char>(high * 16 + h);
        high = -1;
      }
    }
    // An odd number of digits leaves half a byte over and is refused.
    if (high >= 0) ErrorAt(Line, "Invalid binary value");
    AppendBinary(Out, bytes.data(), bytes.size());
  }

  // A reference, so the string passed to the constructor must live as long as the converter.
  const String& Text;
  std::size_t Pos = 0;
  int Line = 1;
  Token Tok;
  std::string Out;
  int Depth = 0;
};

String ReadAll(TStream* input) {
  String text;
  char buf[4096];
  // Reads from the current position until the stream yields nothing more; short reads are fine.
  for (Longint got; (got = input->Read(buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(got));
  return text;
}

}  // namespace

namespace Classes {

void ObjectTextToBinary(TStream* input, TStream* output) {
  String text = ReadAll(input);
  // The text is converted completely before anything is written, so a syntax error leaves the
  // output untouched.
  std::string bytes = TextToBinaryConverter(text).Run();
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<Longint>::max()))
    throw EWriteError(RtlConsts::SWriteError);
  output->WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
}

void ObjectBinaryToText(TStream* input, TStream* output) {
  String text;
  {
    // The reader lives in a block of its own, so the input is set back to just behind the object
    // before the output is written. An error during the conversion leaves the output untouched.
    TReader reader(input);
    reader.ReadSignature();
    BinaryToTextConverter(reader, text).Object(0);
  }
  output->WriteBuffer(text.data(), static_cast<Longint>(text.size()));
}

TComponent* ReadComponentResText(const String& text, TComponent* instance) {
  TStringStream input(text);
  TMemoryStream binary;
  ObjectTextToBinary(&input, &binary);
  // Writing left the position at the end, so it goes back to the start before the component is
  // read.
  binary.SetPosition(0);
  return binary.ReadComponent(instance);
}

String ComponentToText(TComponent* component) {
  TMemoryStream binary;
  binary.WriteComponent(component);
  binary.SetPosition(0);
  TStringStream text;
  ObjectBinaryToText(&binary, &text);
  return text.GetDataString();
}

TComponent* FindFieldComponent(TComponent* root, const String& name, TClass cls) {
  // A null root is treated like a component that cannot be found, so both end in the same error.
  TComponent* c = root ? root->FindComponent(name) : nullptr;
  if (!c) throw EReadError(Subst(Msg::ComponentNotFound, {name}));
  if (!c->InheritsFrom(cls)) throw EReadError(Subst(Msg::ComponentNotOfClass, {name, cls->Name}));
  return c;
}

}  // namespace Classes
