object FormCorProp: TFormCorProp
  Left = 220
  Top = 150
  BorderStyle = bsDialog
  Caption = 'Correct Property'
  ClientHeight = 353
  ClientWidth = 561
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnActivate = FormActivate
  PixelsPerInch = 96
  TextHeight = 13
  object gbOption: TGroupBox
    Left = 8
    Top = 4
    Width = 449
    Height = 89
    Caption = 'Check Option'
    TabOrder = 0
    object rbForm: TRadioButton
      Left = 16
      Top = 18
      Width = 289
      Height = 17
      Caption = 'Check Current Form'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object rbProject: TRadioButton
      Left = 16
      Top = 40
      Width = 289
      Height = 17
      Caption = 'Check All Modules In Current Project'
      TabOrder = 1
    end
    object rbGroup: TRadioButton
      Left = 16
      Top = 62
      Width = 289
      Height = 17
      Caption = 'Check All Modules In Project Group'
      TabOrder = 2
    end
  end
  object btnCorrect: TButton
    Left = 472
    Top = 10
    Width = 81
    Height = 25
    Action = ActionCorrect
    Default = True
    TabOrder = 1
  end
  object btnClose: TButton
    Left = 472
    Top = 40
    Width = 81
    Height = 25
    Caption = 'Close'
    TabOrder = 2
    OnClick = btnCloseClick
  end
  object btnHelp: TButton
    Left = 472
    Top = 70
    Width = 81
    Height = 25
    Caption = 'Help'
    TabOrder = 3
    OnClick = btnHelpClick
  end
  object btnConfig: TButton
    Left = 472
    Top = 100
    Width = 81
    Height = 25
    Caption = 'Configure'
    TabOrder = 4
    Visible = False
    OnClick = btnConfigClick
  end
  object lblResult: TLabel
    Left = 8
    Top = 100
    Width = 53
    Height = 13
    Caption = 'Result List'
  end
  object lvResult: TListView
    Left = 8
    Top = 116
    Width = 545
    Height = 229
    Columns = <
      item
        Caption = 'State'
        Width = 70
      end
      item
        Caption = 'File'
        Width = 150
      end
      item
        Caption = 'Component'
        Width = 100
      end
      item
        Caption = 'Property Value'
        Width = 110
      end
      item
        Caption = 'Correct Value'
        Width = 110
      end>
    HideSelection = False
    PopupMenu = pmResult
    ReadOnly = True
    RowSelect = True
    SmallImages = ilResult
    TabOrder = 5
    ViewStyle = vsReport
  end
  object alCorProp: TActionList
    object ActionCorrect: TAction
      Caption = 'Correct'
      OnExecute = ActionCorrectExecute
    end
    object ActionLocateComp: TAction
      Caption = 'Locate Component'
      OnExecute = ActionLocateCompExecute
      OnUpdate = ActionLocateCompUpdate
    end
    object ActionCorrectComp: TAction
      Caption = 'Correct Component Property'
      OnExecute = ActionCorrectCompExecute
      OnUpdate = ActionCorrectCompUpdate
    end
  end
  object pmResult: TPopupMenu
    object miLocateComp: TMenuItem
      Action = ActionLocateComp
    end
    object miCorrectComp: TMenuItem
      Action = ActionCorrectComp
    end
  end
  object ilResult: TImageList
  end
end
