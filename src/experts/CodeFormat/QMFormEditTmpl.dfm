object FormEditTemplate: TFormEditTemplate
  Left = 320
  Top = 240
  BorderStyle = bsDialog
  Caption = 'Edit Code Format Template'
  ClientHeight = 129
  ClientWidth = 337
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object lblName: TLabel
    Left = 8
    Top = 12
    Width = 78
    Height = 13
    Caption = 'Template Name:'
  end
  object lblDescription: TLabel
    Left = 8
    Top = 40
    Width = 56
    Height = 13
    Caption = 'Description:'
  end
  object lblHotKey: TLabel
    Left = 8
    Top = 68
    Width = 34
    Height = 13
    Caption = 'HotKey'
  end
  object edtName: TEdit
    Left = 96
    Top = 8
    Width = 233
    Height = 21
    TabOrder = 0
  end
  object edtDescription: TEdit
    Left = 96
    Top = 36
    Width = 233
    Height = 21
    TabOrder = 1
  end
  object hkTemplate: THotKey
    Left = 96
    Top = 64
    Width = 233
    Height = 19
    HotKey = 32833
    InvalidKeys = [hcNone, hcShift]
    Modifiers = [hkAlt]
    TabOrder = 2
  end
  object btnOK: TButton
    Left = 172
    Top = 96
    Width = 75
    Height = 25
    Action = ActionOK
    Default = True
    TabOrder = 3
  end
  object btnCancel: TButton
    Left = 254
    Top = 96
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 4
  end
  object alEdit: TActionList
    object ActionOK: TAction
      Caption = 'OK'
      OnExecute = ActionOKExecute
      OnUpdate = ActionOKUpdate
    end
  end
end
