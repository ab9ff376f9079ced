object FormAbout: TFormAbout
  Left = 300
  Top = 200
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'About Quillmate'
  ClientHeight = 366
  ClientWidth = 441
  Font.Height = -13
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 120
  TextHeight = 16
  object AAScrollText: TAAScrollText
    Left = 0
    Top = 0
    Width = 441
    Height = 305
    Align = alTop
    Color = -2147483624
    Font.Charset = 134
    Font.Height = -15
    Font.Name = '宋体'
    Font.Style = []
    ParentColor = False
    ParentFont = False
    ScrollDelay = 30
    RepeatDelay = 1000
    RowPitch = 21
    Fonts = <
      item
        Name = 'Title1'
        Font.Charset = 134
        Font.Color = 0
        Font.Height = -16
        Font.Name = '黑体'
        Font.Style = [fsBold]
        Effect.Shadow.Enabled = True
      end
      item
        Name = 'Title2'
        Font.Charset = 134
        Font.Color = 8388608
        Font.Height = -14
        Font.Name = '楷体_GB2312'
        Font.Style = [fsBold]
        Effect.Shadow.Enabled = True
      end
      item
        Name = 'Title3'
        Font.Charset = 134
        Font.Color = 128
        Font.Height = -13
        Font.Name = '楷体_GB2312'
        Font.Style = []
        Effect.Shadow.Enabled = True
      end
      item
        Name = 'Text1'
        Font.Charset = 134
        Font.Color = 0
        Font.Height = -12
        Font.Name = '楷体_GB2312'
        Font.Style = []
        Effect.Shadow.Enabled = True
      end
      item
        Name = 'Text2'
        Font.Charset = 134
        Font.Color = 8421376
        Font.Height = -11
        Font.Name = '楷体_GB2312'
        Font.Style = []
        Effect.Shadow.Enabled = True
      end
      item
        Name = 'TitleAbout'
        Font.Charset = 134
        Font.Color = 255
        Font.Height = -29
        Font.Name = '楷体_GB2312'
        Font.Style = [fsBold]
        Effect.Blur = 50
        Effect.Outline = True
        Effect.Shadow.Enabled = True
        Effect.Gradient.Enabled = True
        Effect.Gradient.StartColor = 255
        Effect.Gradient.EndColor = 8388736
      end
      item
        Name = 'TextAbout'
        Font.Charset = 134
        Font.Color = 16711680
        Font.Height = -13
        Font.Name = '楷体_GB2312'
        Font.Style = []
        Effect.Shadow.Enabled = True
        Effect.Gradient.Enabled = True
        Effect.Gradient.Style = gsTopToBottom
        Effect.Gradient.StartColor = 16711680
        Effect.Gradient.EndColor = 8388608
      end
      item
        Name = 'TextVer'
        Font.Charset = 134
        Font.Color = 0
        Font.Height = -13
        Font.Name = '楷体_GB2312'
        Font.Style = []
        Effect.Shadow.Enabled = True
      end
      item
        Name = 'Spc'
        Font.Charset = 134
        Font.Color = 0
        Font.Height = -5
        Font.Name = '楷体_GB2312'
        Font.Style = []
      end>
    Labels = <
      item
        Name = 'Left'
        Style = lsLeftJustify
      end
      item
        Name = 'Center'
        Style = lsCenter
      end
      item
        Name = 'Right'
        Style = lsRightJustify
      end
      item
        Name = 'Owner'
        Style = lsRegOwner
      end
      item
        Name = 'Organization'
        Style = lsRegOrganization
      end
      item
        Name = 'AppTitle'
        Style = lsAppTitle
      end
      item
        Name = 'Date'
        Style = lsDate
      end
      item
        Name = 'Time'
        Style = lsTime
      end
      item
        Name = 'Ver'
      end
      item
        Name = 'UpdateDate'
      end
      item
        Name = 'Email'
      end
      item
        Name = 'HomePage'
      end>
  end
  object Label1: TLabel
    Left = 16
    Top = 326
    Cursor = -21
    Caption = 'https://quillmate.example/'
    Font.Color = 16711680
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsUnderline]
    ParentFont = False
    OnClick = Label1Click
  end
  object Button1: TButton
    Left = 344
    Top = 320
    Width = 81
    Height = 29
    Cancel = True
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
end
