object Fo: T   end
