object FormConfig: TFormConfig
  Left = 180
  Top = 110
  BorderStyle = bsDialog
  Caption = 'Quillmate Configuration'
  ClientHeight = 535
  ClientWidth = 661
  Font.Height = -13
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 120
  TextHeight = 16
  object pgcConfig: TPageControl
    Left = 8
    Top = 8
    Width = 645
    Height = 481
    ActivePage = tsExperts
    TabOrder = 0
    object tsExperts: TTabSheet
      Caption = 'Experts'
      object gbExperts: TGroupBox
        Left = 8
        Top = 8
        Width = 513
        Height = 433
        Caption = 'Experts'
        TabOrder = 0
        object lvExperts: TListView
          Left = 10
          Top = 22
          Width = 493
          Height = 401
          Checkboxes = True
          Columns = <
            item
              Caption = 'ExpertName'
              Width = 185
            end
            item
              Caption = 'ShortCut'
              Width = 148
            end
            item
              Caption = 'Category'
              Width = 123
            end>
          HideSelection = False
          ReadOnly = True
          RowSelect = True
          TabOrder = 0
          ViewStyle = vsReport
          OnDblClick = lvExpertsDblClick
        end
      end
      object btnConfig: TButton
        Left = 532
        Top = 16
        Width = 97
        Height = 29
        Action = ActionConfig
        Caption = 'Configure...'
        TabOrder = 1
      end
      object btnShortCut: TButton
        Left = 532
        Top = 56
        Width = 97
        Height = 29
        Action = ActionShortCut
        Caption = 'ShortCut'
        TabOrder = 2
      end
    end
    object tsIDE: TTabSheet
      Caption = 'IDE Enhancements'
      object pcIDE: TPageControl
        Left = 0
        Top = 0
        Width = 637
        Height = 450
        Align = alClient
        TabOrder = 0
      end
    end
  end
  object btnOK: TButton
    Left = 392
    Top = 498
    Width = 81
    Height = 29
    Caption = 'OK'
    Default = True
    TabOrder = 1
    OnClick = btnOKClick
  end
  object btnCancel: TButton
    Left = 480
    Top = 498
    Width = 81
    Height = 29
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object btnHelp: TButton
    Left = 568
    Top = 498
    Width = 81
    Height = 29
    Action = ActionHelp
    TabOrder = 3
  end
  object ActionList: TActionList
    object ActionShortCut: TAction
      Caption = 'ShortCut'
      OnExecute = ActionShortCutExecute
      OnUpdate = ActionShortCutUpdate
    end
    object ActionConfig: TAction
      Caption = 'Config'
      OnExecute = ActionConfigExecute
      OnUpdate = ActionConfigUpdate
    end
    object ActionHelp: TAction
      Caption = 'Help'
      OnExecute = ActionHelpExecute
    end
  end
end
