// Streaming of components: TFiler, TReader and TWriter over a TStream in the class library's
// binary component format ("TPF0"), and the text form of form files.
//
// The binary format. A stream holds values, each a type byte (TValueType) and its data, all
// numbers little-endian:
//   vaInt8/vaInt16/vaInt32/vaInt64  1, 2, 4 or 8 signed bytes; integers are written in the
//                                   smallest form that holds them
//   vaExtended                      10-byte extended float
//   vaSingle, vaDate                4-byte float, 8-byte double
//   vaCurrency                      8-byte integer, the value times 10000
//   vaString                        1 length byte, then the bytes (texts up to 255 bytes)
//   vaLString                       4-byte length, then the bytes (longer texts)
//   vaWString                       4-byte count of UTF-16 units, then the units (read only)
//   vaIdent                         a short string: an identifier (enumeration value, method or
//                                   component name); vaFalse, vaTrue and vaNil stand for the
//                                   identifiers False, True and nil
//   vaBinary                        4-byte length, then the bytes
//   vaSet                           short strings naming the elements, ended by an empty one
//   vaList                          values, ended by vaNull
//   vaCollection                    items, each an optional integer (its order) and a vaList of
//                                   properties, ended by vaNull
// A short string is one length byte and the bytes, with no type byte.
//
// A component is: an optional flags byte (0xF0 | TFilerFlags bits; with ffChildPos an integer
// value follows; written also, empty, before a class name of 240 bytes or more, whose length
// byte would read as flags), its class name and its name as short strings, its properties as "name
// value" pairs (the name a short string, dotted for properties of nested objects, "Font.Name")
// ended by a zero byte, then its child components ended by a zero byte. A root component is
// preceded by the signature "TPF0". A stream may hold several roots and stand-alone values one
// after the other (a rule file is a count, then that many roots).
//
// What a writer writes (the class library marks its published properties with defaults; our
// tables carry a default only when the class gives one with QM_PUBLISHED_DEFAULT):
//   - ordinal properties (integers, characters, enumerations and booleans, sets) are always
//     written, except when equal to their declared default: the class library's rule for a
//     property without `default`, and what lets a new rule's "Active = False" reach its file;
//   - texts, floats, 64-bit integers are written when they are not empty or zero;
//   - read-only properties are skipped, except object properties holding a TPersistent (not a
//     component), whose contents are written as dotted names: the reader walks into the object
//     the getter returns and never needs a setter for it;
//   - an object property holding a component is written as a reference (an identifier: the
//     component's name when the root owns it, "Owner" for the root itself, "A.B" for a component
//     owned by the root's component A); a component the root cannot reach is not written;
//   - a collection property is written as vaCollection with every item's published properties;
//   - an event (closure) property is written only when bound to a published method of the root,
//     as that method's name; any other closure is not written;
//   - a component's "Name" travels in the component header and is never written as a property;
//   - interface and Variant properties are not written;
//   - after the published properties, the object's DefineProperties adds its own (a string
//     list's lines as the list "Strings").
//
// What a reader does:
//   - only classes registered with Classes::RegisterClass are created (EClassNotFound "Class %s
//     not found" otherwise); a component is made through its class information's factory
//     (TClassInfo::NewInstance) with the root (or the containing component's GetChildOwner) as
//     owner, then named, then child->SetParentComponent(parent) is called with the containing
//     component's GetChildParent, then its ReadState reads its properties and children;
//   - a root read into an existing instance keeps the instance's class (the class name in the
//     stream is not checked) and takes the stream's name, made unique among the components of
//     the instance's owner by appending "_1", "_2", ... when another component carries it;
//   - properties may come in any order; one the stream does not name keeps its value;
//   - csLoading is set on each component read until its Loaded; csReading while its own state is
//     read. After the whole tree is read, component references are resolved and then Loaded is
//     called on every component read, the root first, then in reading order;
//   - every length is checked against the bytes that remain before anything is allocated, and
//     nesting deeper than MaxNesting levels is refused: malformed, truncated or foreign input
//     raises EReadError ("Stream read error" for missing bytes, "Invalid stream format" for a
//     wrong signature, "Error reading <who>.<property>: <reason>" for a property, where <who> is
//     the component's name, or its class name when it has none). A failing read frees the
//     components it created and leaves no flag set.
//
// Fields of a form: our classes have no published fields, so the reader binds none. A form (or
// any root) finds the components its layout made after reading it, by name: FindComponent, or
// Classes::BindField below, which also checks the class. Read a layout into a fully made object
// (from the most derived class's constructor, or after construction): inside a base class's
// constructor the object's class is still the base, whose published methods and virtual
// streaming hooks are not yet the form's.
#pragma once

#include "rtl/Classes.h"

// Raised by the text form of form files for malformed text: "Line %d: <what>".
QM_EXCEPTION(EParserError, Exception)

enum TValueType : Byte {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64
};

enum TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = Set<TFilerFlag>;

using TReaderProc = TClosure<void(TReader* Reader)>;
using TWriterProc = TClosure<void(TWriter* Writer)>;
using TStreamProc = TClosure<void(TStream* Stream)>;

// ---------------------------------------------------------------------------------------------
class TFiler : public TObject {
  QM_CLASS(TFiler, TObject)
 public:
  // Components, lists, collections and nested objects deeper than this are refused.
  static constexpr int MaxNesting = 100;

  TFiler(TStream* stream, int bufSize);
  TStream* GetStream() const noexcept { return FStream; }
  // The root component being read or written; null between roots.
  TComponent* GetRoot() const noexcept { return FRoot; }
  void SetRoot(TComponent* root) noexcept { FRoot = root; }

  // A property the object streams itself, from TPersistent::DefineProperties. The reader calls
  // readData when the stream's property of that name is being read; the writer writes the name
  // and calls writeData when hasData is true.
  virtual void DefineProperty(const String& name, const TReaderProc& readData,
                              const TWriterProc& writeData, bool hasData) = 0;
  // The same for raw bytes (vaBinary): the procedures read or write a memory stream.
  virtual void DefineBinaryProperty(const String& name, const TStreamProc& readData,
                                    const TStreamProc& writeData, bool hasData) = 0;
  virtual void FlushBuffer() = 0;

 protected:
  TStream* FStream;
  int FBufSize;
  TComponent* FRoot = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Reads values and components. The reader reads ahead into a buffer of bufSize bytes; its
// destructor (or FlushBuffer) puts the stream back just after the last value read, so the
// stream can be read on directly afterwards.
class TReader : public TFiler {
  QM_CLASS(TReader, TFiler)
 public:
  explicit TReader(TStream* stream, int bufSize = 4096);
  ~TReader() override;

  // Value level. Each raises EReadError when the next value is not of the kind asked for
  // ("Invalid property value") or its bytes are missing ("Stream read error").
  void ReadSignature();               // "TPF0", else "Invalid stream format"
  TValueType ReadValue();             // the next type byte, consumed
  TValueType NextValue();             // the next type byte, left in place
  bool EndOfList();                   // the next byte is vaNull
  void CheckValue(TValueType value);  // consumes a type byte that must be `value`
  void ReadListBegin();               // vaList
  void ReadListEnd();                 // vaNull
  int ReadInteger();                  // vaInt8, vaInt16, vaInt32
  Int64 ReadInt64();                  // those and vaInt64
  bool ReadBoolean();                 // vaFalse, vaTrue
  char ReadChar();                    // a text of one byte
  double ReadFloat();                 // vaExtended, vaSingle, vaDate, vaCurrency or an integer
  float ReadSingle();
  double ReadCurrency();
  Int64 ReadCurrencyUnits();  // vaCurrency's own integer: the value times 10000
  TDateTime ReadDate();
  String ReadString();             // vaString, vaLString, vaWString (made UTF-8)
  String ReadIdent();              // vaIdent; vaFalse, vaTrue, vaNil, vaNull by their names
  String ReadStr();                // a short string (no type byte)
  std::vector<Byte> ReadBinary();  // vaBinary
  void ReadPrefix(TFilerFlags& flags, int& childPos);
  void SkipValue();  // any one value, nested ones included
  // Bytes left in the stream after the values read so far.
  Int64 BytesLeft() const noexcept;

  // Component level.
  // The signature and one root component. With `root` null, a new instance of the stream's
  // (registered) class is made, owned by nobody; otherwise the stream is read into `root`.
  TComponent* ReadRootComponent(TComponent* root);
  // One component with its header. Inside a root read (from a ReadState) it is a child: found
  // (`component`, or by name when the stream marks it inherited) or made, owned by GetOwner().
  // Called on its own it reads a root without the signature.
  TComponent* ReadComponent(TComponent* component);
  // A component's properties and its children (what TComponent::ReadState calls).
  void ReadData(TComponent* instance);
  // One "name value" pair into `instance`; dotted names walk object properties.
  void ReadProperty(TPersistent* instance);
  // The items of a collection, after its vaCollection type byte; the collection is cleared
  // first and each item made with TCollection::Add.
  void ReadCollection(TCollection* collection);

  // The owner and parent given to the children being read.
  TComponent* GetOwner() const noexcept { return FOwner; }
  void SetOwner(TComponent* owner) noexcept { FOwner = owner; }
  TComponent* GetParent() const noexcept { return FParent; }
  void SetParent(TComponent* parent) noexcept { FParent = parent; }

  void DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const String& name, const TStreamProc& readData,
                            const TStreamProc& writeData, bool hasData) override;
  // Puts the stream back just after the last value read and empties the buffer.
  void FlushBuffer() override;

 private:
  struct Fixup;
  struct PropContext;
  void Read(void* buffer, Int64 count);
  void Skip(Int64 count);
  Byte ReadByte();
  Byte PeekByte();
  void Fill();
  Int64 ReadLength();  // a 4-byte length, checked against the bytes left
  TComponent* ReadRoot(TComponent* root, bool signature);
  TComponent* ReadChild(TComponent* component);
  TComponent* MakeComponent(const String& className, TComponent* owner);
  void ReadPropValue(TPersistent* instance, PPropInfo prop);
  void ReadSetInto(TPersistent* instance, PPropInfo prop);
  void ReadMethodInto(TPersistent* instance, PPropInfo prop);
  void ReadObjectInto(TPersistent* instance, PPropInfo prop);
  void ResolveFixups();
  void ForgetFixupsOf(TCollection* collection);
  void ClearLoading(std::size_t from);
  [[noreturn]] void PropError(const String& reason) const;
  [[noreturn]] void ValueError() const;
  TComponent* FindReference(const String& name) const;

  std::vector<Byte> FBuffer;
  std::size_t FBufPos = 0;
  std::size_t FBufEnd = 0;
  Int64 FStreamPos = 0;   // stream position just after the buffered bytes
  Int64 FStreamSize = 0;  // the stream's size when the reader was made
  int FDepth = 0;
  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  String FPropName;  // the defined property being looked for; "" once one was read
  const PropContext* FContext = nullptr;
  std::vector<TComponent*> FLoaded;
  std::vector<Fixup> FFixups;
  std::vector<TCollectionItem*> FItemChain;  // the collection items being read, outermost first
};

// ---------------------------------------------------------------------------------------------
// Writes values and components. Every value goes to the stream at once (bufSize is accepted for
// the class library's signature), so a write error is raised by the call that caused it.
class TWriter : public TFiler {
  QM_CLASS(TWriter, TFiler)
 public:
  explicit TWriter(TStream* stream, int bufSize = 4096);

  void WriteSignature();
  void WriteValue(TValueType value);
  void WriteListBegin();
  void WriteListEnd();
  void WriteInteger(Int64 value);  // vaInt8, vaInt16 or vaInt32 when it fits, else vaInt64
  void WriteBoolean(bool value);
  void WriteChar(char value);
  void WriteFloat(double value);  // vaExtended
  void WriteSingle(float value);
  void WriteCurrency(double value);  // raises EWriteError beyond the currency range
  void WriteDate(TDateTime value);
  void WriteString(const String& value);  // vaString up to 255 bytes, else vaLString
  void WriteIdent(const String& ident);   // False, True and nil (any case) as their own types
  void WriteStr(const String& value);     // a short string; EWriteError beyond 255 bytes
  void WriteBinary(const void* data, Int64 count);
  void WritePrefix(TFilerFlags flags, int childPos);

  // The signature and `root` with everything it streams.
  void WriteRootComponent(TComponent* root);
  // One component: its WriteState (which calls WriteData). On its own (no root being written)
  // the component is the root, without signature.
  void WriteComponent(TComponent* component);
  // A component's header, properties and children (what TComponent::WriteState calls).
  void WriteData(TComponent* instance);
  void WriteProperties(TPersistent* instance);
  void WriteProperty(TPersistent* instance, PPropInfo prop);
  void WritePropName(const String& name);  // with the dotted path of the object being written
  // vaCollection, the items' properties, the end.
  void WriteCollection(TCollection* collection);

  void DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const String& name, const TStreamProc& readData,
                            const TStreamProc& writeData, bool hasData) override;
  void FlushBuffer() override {}

 private:
  void Put(const std::string& bytes);
  String ReferenceTo(TComponent* component) const;
  String FPropPath;
  int FDepth = 0;
};

// ---------------------------------------------------------------------------------------------
// The text form of form files:
//
//   object FormMain: TFormMain          (also "inherited" and "inline"; "object TClass" when the
//     Caption = 'Main'                   component has no name; "[n]" after the class gives the
//     Width = 320                        child position)
//     Font.Name = 'Tahoma'
//     Ratio = 1.5                        (floats; suffix s single, c currency, d date)
//     Anchors = [akLeft, akTop]
//     Hint = 'first line'#13#10 +        ('' doubles a quote, #nnn a character by its code
//       'second line'                     point, written as UTF-8; '+' joins texts over lines)
//     Items.Strings = (
//       'a'
//       'b')
//     Columns = <
//       item
//         Width = 10
//       end>
//     Data = {0A0B0C}                    (bytes in hexadecimal)
//     object Button1: TButton
//     end
//   end
//
// Keywords and True/False/nil ignore case. Bytes of 128 and above pass through texts unchanged
// both ways, so any text round-trips; control characters are written as #nnn. Written text has
// CR LF line breaks and two blanks of indent per level; read text may break lines with CR LF,
// CR or LF and may start with a UTF-8 byte order mark.
namespace Classes {
// Reads the text from the input's position to its end and writes one root component's binary
// form (with signature) to the output. Malformed text raises EParserError "Line %d: <what>".
void ObjectTextToBinary(TStream* input, TStream* output);
// Reads one root component's binary form and writes its text. Raises EReadError for malformed
// input or for names and values the text form cannot hold (a non-finite float, a name that is
// not an identifier).
void ObjectBinaryToText(TStream* input, TStream* output);

// Parses a form file's text and reads it into `instance` (or a new instance of the text's
// registered class when null); what forms use for their layouts.
TComponent* ReadComponentResText(const String& text, TComponent* instance);
inline TComponent* ReadComponentFromText(const String& text, TComponent* instance) {
  return ReadComponentResText(text, instance);
}
// The text form of a component and what it streams.
String ComponentToText(TComponent* component);

// The component `root` owns under `name`, which must be a T: raises EReadError "Component
// <name> not found" or "Component <name> is not a <class>" otherwise. For binding a form's
// fields after its layout was read: Classes::BindField(this, "OKButton", OKButton).
TComponent* FindFieldComponent(TComponent* root, const String& name, TClass cls);
template <class T>
void BindField(TComponent* root, const String& name, T*& field) {
  field = static_cast<T*>(FindFieldComponent(root, name, T::StaticClass()));
}
}  // namespace Classes
